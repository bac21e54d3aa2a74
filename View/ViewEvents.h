#pragma once
// The events the screens fire to their states, one type per screen.
namespace Tavirno {

enum EStartMenuEvent { StartMenuStart = 0, StartMenuExit = 1, StartMenuOpenSite1 = 2, StartMenuOpenSite2 = 3 };
enum EOrderEvent { OrderAccept = 0, OrderQuit = 1, OrderResults = 2, OrderConfig = 3 };
enum EConfigEvent { ConfigOk = 0, ConfigCancel = 1 };
enum EResultsEvent { ResultsBack = 0 };
enum EDeliveryResultEvent { DeliveryResultOk = 0 };
enum ERankingEvent { RankingSend = 0, RankingClose = 1 };
enum EEndEvent { EndOk = 0 };

// The garage's choice: code 0 with the chosen bike's index, or 1 to go back.
struct CBikeSelectEvent {
    enum { Select = 0, Back = 1 };
    int Code = Back;
    int BikeIndex = 0;

    bool operator==(const CBikeSelectEvent&) const = default;
};

} // namespace Tavirno

namespace View {

enum ESoftwareKeyboardEvent { KeyboardEnter = 0, KeyboardCancel = 1 };

} // namespace View
