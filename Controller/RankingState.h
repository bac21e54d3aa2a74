#pragma once
// The online ranking: the player names himself and uploads the delivery time.
#include "Communication/Communicator.h"
#include "Controller/StateBase.h"

#include <string>

namespace Controller {

class CRankingState : public CStateBase<Tavirno::ERankingEvent, CRankingScreen>,
                      public Communication::ICommunicatorListener {
public:
    enum Status { Idle = 0, Sending = 1, Done = 2 };

    explicit CRankingState(CController* controller);
    void Begin() override;
    void OnEvent(Tavirno::ERankingEvent event) override;

    void OnRank(int rank) override;
    void OnHttpError(int status) override;
    void OnServerError(int code, const CString& message) override;
    void OnFailure(long code) override;

    // The text of a server error code; empty for a code the game does not know.
    static const char* ServerErrorText(int code);

    // Where uploads get their client; tests hand in their own.
    using CommunicatorFactory = CSharedPtr<Communication::ICommunicator> (*)();
    void SetCommunicatorFactory(CommunicatorFactory factory) { m_makeCommunicator = factory; }

private:
    // The system's code for a server that could not be reached.
    static constexpr long CannotConnect = static_cast<long>(0x800C0004u);

    void Send();
    void ShowError(const CString& message);

    CommunicatorFactory m_makeCommunicator = Communication::CreateCommunicator;
    CSharedPtr<Communication::ICommunicator> m_communicator;
    int m_status = Idle;
    std::string m_host;
    std::string m_directory;
};

} // namespace Controller
