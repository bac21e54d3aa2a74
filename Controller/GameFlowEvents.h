#pragma once
// The single event each screen fires to its state, with the values the screens fire.

namespace Tavirno {

enum EStartMenuEvent { StartMenuStart = 0, StartMenuExit = 1, StartMenuOpenSite1 = 2, StartMenuOpenSite2 = 3 };
enum EOrderEvent { OrderAccept = 0, OrderQuit = 1, OrderResults = 2, OrderConfig = 3 };
enum EConfigEvent { ConfigOk = 0, ConfigCancel = 1 };
enum EResultsEvent { ResultsBack = 0 };
enum EDeliveryResultEvent { DeliveryResultOk = 0 };
enum ERankingEvent { RankingSend = 0, RankingClose = 1 };
enum EEndEvent { EndOk = 0 };
// The world's event: 0 goal, 1 a failed run, 2 the exit question confirmed.
enum EGameEvent { GameGoal = 0, GameFailed = 1, GameExit = 2 };

// Bike select carries the chosen bike with its code.
struct CBikeSelectEvent {
    enum { Select = 0, Back = 1 };
    int Code = Select;
    int BikeIndex = 0;
};

} // namespace Tavirno
