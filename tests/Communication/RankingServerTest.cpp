#include "Communication/CommunicatorImpl.h"
#include "Communication/ParameterList.h"
#include "Communication/RecordForm.h"
#include "ServerFixture.h"

#include <optional>

namespace {

using Communication::Reply;

class Exchange : public Communication::IHttpRequestListener {
public:
    void OnHttpResponse(int, Com::IStream* stream) override { reply = Communication::ParseReply(stream); }
    std::optional<Reply> reply;
};

class RankingServerTest : public ServerFixture {
protected:
    Reply Send(const char* file, const std::string* body)
    {
        Exchange exchange;
        CHttpRequest request = body ? CHttpRequest(Host(), Directory(), file, *body, &exchange)
                                    : CHttpRequest(Host(), Directory(), file, &exchange);
        EXPECT_TRUE(PumpUntil([&] { return exchange.reply.has_value(); }));
        return exchange.reply.value_or(Reply{});
    }

    std::string OpenSession() { return Send("start_session.cgi", nullptr)["session_id"]; }

    // The canonical record form with one field replaced (or removed, when value is null).
    static std::string Form(const std::string& session, const char* name = nullptr, const char* value = nullptr)
    {
        CParameterList form;
        form.SetString("bike", "2");
        form.SetString("course", "3");
        form.SetString("hashes", "");
        form.SetString("session_id", session);
        form.SetString("time", "61000");
        form.SetString("username", "ABC");
        form.SetString("version", RecordVersion);
        if (name) {
            CParameterList changed;
            std::string text = form.Serialize();
            std::map<std::string, std::string> pairs;
            RankingServer::ParseForm(text, pairs);
            for (const auto& [n, v] : pairs)
                if (n != name)
                    changed.SetString(n, v);
            if (value)
                changed.SetString(name, value);
            return changed.Serialize();
        }
        return form.Serialize();
    }
};

TEST_F(RankingServerTest, ChecksTheRecordItDecrypts)
{
    const struct {
        const char* name;
        const char* value;
        const char* status;
    } cases[] = {
        {nullptr, nullptr, "0"},
        {"version", "20050915", "6"},
        {"username", nullptr, "3"},
        {"username", "", "3"},
        {"time", "-5", "3"},
        {"course", "4", "5"},
        {"hashes", "a=b=c", "3"},
        {"extra", "1", "3"},
    };
    for (const auto& c : cases) {
        std::string session = OpenSession();
        std::string body = MakeRecordBody(session, Form(session, c.name, c.value));
        Reply reply = Send("send_record.cgi", &body);
        EXPECT_EQ(reply["status"], c.status) << (c.name ? c.name : "valid");
    }
}

TEST_F(RankingServerTest, TakesTheDigestsOfAWholeDataTree)
{
    // The game sends a digest for every file of its data tree: far more than 8 KB of form.
    CParameterList digests;
    for (int i = 0; i < 300; ++i)
        digests.SetString("GameData/Object/binary/Model" + std::to_string(i) + ".x", std::string(32, 'f'));
    std::string session = OpenSession();
    std::string body = MakeRecordBody(session, Form(session, "hashes", digests.Serialize().c_str()));
    ASSERT_GT(body.size(), 8192u);
    EXPECT_EQ(Send("send_record.cgi", &body)["status"], "0");
}

TEST_F(RankingServerTest, RefusesBodiesItCannotRead)
{
    std::string session = OpenSession();
    std::string form = Form(session);
    const std::string bodies[] = {
        "",
        "x=1",
        "data=" + UrlEncode(EncryptRecord(session, form)) + "&more=1",
        "data=%zz",
        // A form that is not in name order is not what the client makes.
        MakeRecordBody(session, "version=20050916&" + form.substr(0, form.find("&version"))),
    };
    for (const std::string& body : bodies)
        EXPECT_EQ(Send("send_record.cgi", &body)["status"], "3") << body.substr(0, 40);
    // None of that spent the session.
    std::string good = MakeRecordBody(session, form);
    EXPECT_EQ(Send("send_record.cgi", &good)["rank"], "1");
}

TEST_F(RankingServerTest, ALargeRecordOfEveryByteValueArrivesWhole)
{
    // Far more than one socket read or write, and more than the HTTP library takes as a form by itself.
    std::string userName;
    for (int round = 0; round < 200; ++round)
        for (int value = 1; value < 256; ++value)
            userName += static_cast<char>(value);
    std::string session = OpenSession();
    std::string form = Form(session, "username", userName.c_str());
    std::string body = MakeRecordBody(session, form);
    ASSERT_GT(body.size(), 100000u);
    Reply reply = Send("send_record.cgi", &body);
    EXPECT_EQ(reply["rank"], "1") << reply["status"] << " " << reply["message"];
    EXPECT_EQ(server.RecordForms(), std::vector<std::string>{form});
}

TEST_F(RankingServerTest, ASecondServerCannotShareThePort)
{
    RankingServer::CRankingServer second(TestPrivateKey(), {3});
    EXPECT_EQ(second.Start("127.0.0.1", port), -1);
    EXPECT_FALSE(OpenSession().empty());
}

} // namespace
