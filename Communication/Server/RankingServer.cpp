/*
 * Answers the ranking server's two requests on top of CHttpServer: start_session.cgi hands out a
 * random session id, and send_record.cgi takes an encrypted, form-encoded record and ranks it.
 * Handle routes by method and path, and Admit counts each request, may block it while a test holds
 * its file name, or swaps in a scripted reply. SendRecord decodes, decrypts and checks that the
 * form is canonical, Check weighs it against the rules, and the board spends the session and gives
 * a rank. Every reply body is a form of status plus one named value, and the test hooks share one
 * mutex with the workers.
 */
#include "Communication/Server/RankingServer.h"

#include "Communication/Crypto.h"
#include "Communication/Server/RecordDecryptor.h"
#include "Communication/ParameterList.h"
#include "Communication/RecordForm.h"
#include "Platform/Win32/CodePage.h"

#include <openssl/rand.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

namespace RankingServer {

namespace {

// The value of one hex digit of either case, so 'b' and 'B' both give 11; -1 marks a character
// that is not a digit.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Decodes only %XX escapes, leaving '+' and every other character as it is; "%41" becomes "A", and
// false means an escape was cut short or held a non-hex digit.
bool PercentDecode(const std::string& text, std::string& decoded)
{
    decoded.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Two characters must follow the '%': for "a%4" (size 3, i = 1), 3 >= 3 refuses it.
        if (i + 2 >= text.size())
            return false;
        int high = HexValue(text[i + 1]);
        int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        decoded += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's ++i then steps past the second.
        i += 2;
    }
    return true;
}

bool IsDecimal(const std::string& text)
{
    // At most nine digits, so the value stays below 10^9 and std::stoi in Check cannot overflow or
    // throw.
    return !text.empty() && text.size() < 10 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Reply(int status, const std::string& name, const std::string& value)
{
    // Only the value is encoded; every name passed here is a fixed literal.
    return "status=" + std::to_string(status) + "&" + name + "=" + UrlEncode(value);
}

// The characters of the on-screen keyboard: every printable ASCII character, and the kana of
// its four columns (code page 932 pairs, as the keyboard's rows spell them).
bool IsKeyboardKana(unsigned code)
{
    // Built once, on first use; each kana is two bytes, stored as lead * 256 + trail, and the loop
    // stops at a row's terminating zero.
    static const std::set<unsigned> kana = [] {
        const char* const rows[] = {
            "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん",
            "ぁぃぅぇぉがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽゃゅょっー",
            "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン",
            "ァィゥェォガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポャュョッーヴ",
        };
        std::set<unsigned> codes;
        for (const char* row : rows)
            for (std::size_t i = 0; row[i] && row[i + 1]; i += 2)
                codes.insert(static_cast<unsigned char>(row[i]) * 256u + static_cast<unsigned char>(row[i + 1]));
        return codes;
    }();
    return kana.count(code) != 0;
}

// What the on-screen keyboard can type: up to ten of its characters, not only blanks.
bool IsUserName(const std::string& name)
{
    constexpr int MaxCharacters = 10;
    int characters = 0;
    bool typeable = true;
    bool blank = true;
    // Each character counts once, whatever its length: a single byte must be printable ASCII (0x20
    // to 0x7E), and a longer one is judged by its first two bytes as a keyboard kana.
    Win32::ForEachCp932Char(name, [&](std::size_t pos, std::size_t length) {
        auto lead = static_cast<unsigned char>(name[pos]);
        ++characters;
        if (length == 1)
            typeable = typeable && lead >= 0x20 && lead < 0x7F;
        else
            typeable = typeable && IsKeyboardKana(lead * 256u + static_cast<unsigned char>(name[pos + 1]));
        // Stays true only while every character is a single space, so "  " is refused and " a" is
        // taken.
        blank = blank && length == 1 && lead == ' ';
    });
    // characters > 0 refuses the empty name.
    return characters > 0 && characters <= MaxCharacters && typeable && !blank;
}

std::int64_t Now()
{
    using namespace std::chrono;
    // Wall-clock milliseconds, the unit the board gets together with the session lifetime's count.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

// "a=1&b=2" gives {a:1, b:2}; each piece needs exactly one '=', so "a=1=2" and a trailing "a=1&"
// fail. A repeated name keeps its last value, and empty text is an empty form.
bool ParseForm(const std::string& text, std::map<std::string, std::string>& pairs)
{
    pairs.clear();
    if (text.empty())
        return true;
    std::size_t from = 0;
    for (;;) {
        std::size_t end = text.find('&', from);
        std::string piece = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        std::size_t equals = piece.find('=');
        if (equals == std::string::npos || piece.find('=', equals + 1) != std::string::npos)
            return false;
        std::string name, value;
        if (!PercentDecode(piece.substr(0, equals), name) || !PercentDecode(piece.substr(equals + 1), value))
            return false;
        pairs[name] = value;
        if (end == std::string::npos)
            return true;
        from = end + 1;
    }
}

bool DecryptRecord(const std::string& privateKeyPem, const std::string& blob, std::string& form)
{
    std::string sessionKey;
    // A decryptor is made from the key for this call alone, and the session key it yields is
    // dropped.
    return CRecordDecryptor(privateKeyPem).Decrypt(blob, form, sessionKey);
}

struct CRankingServer::Impl {
    // Members are built in declaration order, so settings exist before the decryptor and the board
    // read them; settings.rules is moved out into rules, and http, last, starts with lambdas that
    // call back into this object.
    explicit Impl(CServerSettings given)
        : settings(std::move(given)), decryptor(settings.privateKeyPem),
          board(settings.databasePath, settings.maxRememberedSessions),
          rules(std::move(settings.rules)),
          http(settings.limits, [this](const CRequest& request) { return Handle(request); },
               [this](const CRequest& request) { return Quick(request); }, settings.log)
    {
    }

    CServerSettings settings;
    CRecordDecryptor decryptor;
    CBoard board;

    // Runs before any member is destroyed, so no worker is still in Handle while the board or the
    // rules go away.
    ~Impl() { http.Stop(); }

    mutable std::mutex mutex;
    CGameRules rules;
    // Wakes Admit's waiters when Release clears held or Stop sets stopping.
    std::condition_variable released;
    std::set<std::string> held;
    bool stopping = false;
    // Per file name, the status and body that replace the real answer until they are scripted
    // anew.
    std::map<std::string, std::pair<int, std::string>> scripted;
    std::map<std::string, int> requestCounts;
    // Last: its threads call the members above until it has stopped.
    CHttpServer http;

    CResponse Handle(const CRequest& request)
    {
        const std::string& directory = settings.directory;
        // The path must equal the directory and the file name exactly; the query is already gone.
        if (request.method == "POST" && request.path == directory + "send_record.cgi") {
            // A too-large record is still answered 200, with the BadRequest code in its body,
            // while any other too-large request gets a bare 413.
            if (request.tooLarge)
                return {200, Reply(BadRequest, "message", "the record is too large")};
            return Admit("send_record.cgi", [this, &request] { return SendRecord(request.body); });
        }
        if (request.tooLarge)
            return {413, ""};
        if (request.method == "GET" && request.path == directory + "start_session.cgi")
            return Admit("start_session.cgi", [this, &request] { return StartSession(request.peer); });
        return {404, ""};
    }

    // A session is handed out from memory: no worker need be woken for it (unless a test holds it).
    bool Quick(const CRequest& request) const
    {
        if (request.method != "GET" || request.path != settings.directory + "start_session.cgi")
            return false;
        std::lock_guard lock(mutex);
        // A held session must go to a worker: answered on the reading thread, its wait in Admit
        // would stall every connection.
        return !held.count("start_session.cgi");
    }

    // Counts the request and waits while it is held; then the reply, or what a test scripted instead.
    template <typename Answer>
    CResponse Admit(const std::string& fileName, Answer answer)
    {
        {
            std::unique_lock lock(mutex);
            ++requestCounts[fileName];
            // Counted before the wait, so a held request already shows in RequestCount; stopping
            // lets every waiter through.
            released.wait(lock, [this, &fileName] { return !held.count(fileName) || stopping; });
            auto found = scripted.find(fileName);
            if (found != scripted.end())
                return {found->second.first, found->second.second};
        }
        // The real answer runs outside the lock, so board work never blocks the test hooks or
        // Check.
        return {200, answer()};
    }

    std::string StartSession(const std::string& peer)
    {
        // RAND_bytes gives 1 on success; eight bytes make sixteen hex digits, and id's seventeenth
        // byte keeps the last snprintf's terminator, each earlier one being overwritten.
        unsigned char bytes[8];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            return Reply(InternalError, "message", "no random session id");
        char id[17];
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            std::snprintf(id + 2 * i, 3, "%02x", bytes[i]);
        try {
            // Any outcome other than Yes is reported as too many open sessions.
            if (board.OpenSession(id, peer, Now(), settings.sessionLifetime.count(), settings.maxOpenSessions,
                                  settings.maxOpenSessionsPerAddress) != CBoard::Opened::Yes)
                return Reply(InternalError, "message", "too many open sessions");
        } catch (const std::exception&) {
            return Reply(InternalError, "message", "the board cannot be written");
        }
        return Reply(Success, "session_id", id);
    }

    // The code and message a record earns from the data; Success fills the record.
    std::pair<int, std::string> Check(std::map<std::string, std::string>& fields,
                                      const std::map<std::string, std::string>& digests, CRecord& record) const
    {
        std::lock_guard lock(mutex);
        // The tests run in a fixed order, so a record wrong in several ways earns the first
        // failing code; IsDecimal comes before every stoi.
        if (!IsDecimal(fields["course"]) || !rules.courses.count(std::stoi(fields["course"])))
            return {BadCourse, "unknown course"};
        if (!IsDecimal(fields["bike"]) || !rules.bikeTopSpeeds.count(std::stoi(fields["bike"])))
            return {BadConfiguration, "unknown bike"};
        if (digests != rules.digests)
            return {BadConfiguration, "the data differs from the server's"};
        if (!IsUserName(fields["username"]))
            return {BadRequest, "bad user name"};
        // The time stays 0 until it is checked, and the key is filled in by the caller.
        record = {std::stoi(fields["course"]), std::stoi(fields["bike"]), 0, fields["username"], {}};
        const CCourseRule& course = rules.courses.at(record.course);
        if (!IsDecimal(fields["time"]))
            return {BadRequest, "bad time"};
        record.time = std::stoi(fields["time"]);
        // A time is taken only from the course's floor for that bike's top speed up to the
        // course's limit, and never at zero or below.
        if (record.time <= 0 || record.time < course.FloorMs(rules.bikeTopSpeeds.at(record.bike)) ||
            record.time > course.timeLimitMs)
            return {BadRequest, "impossible time"};
        return {Success, ""};
    }

    std::string SendRecord(const std::string& body)
    {
        std::map<std::string, std::string> bodyPairs;
        // The body must begin with "data=" and hold that one pair alone.
        if (body.rfind("data=", 0) != 0 || !ParseForm(body, bodyPairs) || bodyPairs.size() != 1)
            return Reply(BadRequest, "message", "the body is not one data field");
        std::string form, sessionKey;
        if (!decryptor.Decrypt(bodyPairs["data"], form, sessionKey))
            return Reply(BadRequest, "message", "the record cannot be decrypted");
        std::map<std::string, std::string> fields;
        if (!ParseForm(form, fields))
            return Reply(BadRequest, "message", "the record is not a form");

        // Every field must be present and no other allowed, and the form must match, byte for
        // byte, what CParameterList serializes for those same values, so a record has a single
        // accepted spelling; hashes is itself a form of digests.
        static const char* const names[] = {"bike", "course", "hashes", "session_id", "time", "username", "version"};
        CParameterList canonical;
        for (const char* name : names) {
            if (!fields.count(name))
                return Reply(BadRequest, "message", std::string("missing ") + name);
            canonical.SetString(name, fields[name]);
        }
        std::map<std::string, std::string> digests;
        if (fields.size() != std::size(names) || canonical.Serialize() != form || !ParseForm(fields["hashes"], digests))
            return Reply(BadRequest, "message", "the record form is not canonical");
        if (fields["version"] != RecordVersion)
            return Reply(BadConfiguration, "message", "unknown version");

        CRecord record;
        // Check takes the mutex itself; its verdict decides only whether Submit gets the record or
        // nullptr.
        auto [code, message] = Check(fields, digests, record);
        record.key = sessionKey;
        CBoard::Outcome outcome;
        try {
            // A refused record spends its session all the same.
            outcome = board.Submit(fields["session_id"], Now(), settings.sessionLifetime.count(),
                                   code == Success ? &record : nullptr);
        } catch (const std::exception&) {
            return Reply(InternalError, "message", "the board cannot be written");
        }
        // The session's state is judged first, so a bad session reports BadSession even when the
        // record was also bad.
        switch (outcome.session) {
        case SessionState::Unknown:
            return Reply(BadSession, "message", "unknown session");
        case SessionState::Used:
            return Reply(BadSession, "message", "used session");
        case SessionState::Expired:
            return Reply(BadSession, "message", "expired session");
        case SessionState::Open:
            break;
        }
        if (code != Success)
            return Reply(code, "message", message);
        // A captured record moved into a new session carries the key it was first sent under.
        if (outcome.replayed)
            return Reply(BadSession, "message", "replayed record");
        return Reply(Success, "rank", std::to_string(outcome.rank));
    }
};

CRankingServer::CRankingServer(CServerSettings settings) : impl_(new Impl(std::move(settings))) {}

CRankingServer::~CRankingServer() { Stop(); }

int CRankingServer::Start(const std::string& host, int port) { return impl_->http.Start(host, port); }

// Stopping is set and waiters are woken before http.Stop, since it waits for the workers and a
// worker held in Admit would never return; the sessions are kept only once no worker runs.
void CRankingServer::Stop()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->released.notify_all();
    impl_->http.Stop();
    try {
        impl_->board.KeepSessions();
    } catch (const std::exception&) {
        // Their players get an error and send again.
    }
}

void CRankingServer::SetRules(CGameRules rules)
{
    std::lock_guard lock(impl_->mutex);
    // Check reads the rules under this same lock, so a record is judged wholly by the old rules or
    // wholly by the new.
    impl_->rules = std::move(rules);
}

void CRankingServer::Script(const std::string& fileName, int status, const std::string& body)
{
    std::lock_guard lock(impl_->mutex);
    impl_->scripted[fileName] = {status, body};
}

void CRankingServer::Hold(const std::string& fileName)
{
    std::lock_guard lock(impl_->mutex);
    // Only requests that reach Admit afterwards wait, and from now on Quick sends
    // start_session.cgi to a worker.
    impl_->held.insert(fileName);
}

void CRankingServer::Release()
{
    {
        std::lock_guard lock(impl_->mutex);
        // Every held name is released at once.
        impl_->held.clear();
    }
    impl_->released.notify_all();
}

int CRankingServer::RequestCount(const std::string& fileName) const
{
    std::lock_guard lock(impl_->mutex);
    auto found = impl_->requestCounts.find(fileName);
    return found == impl_->requestCounts.end() ? 0 : found->second;
}

std::vector<std::string> CRankingServer::Sessions() const { return impl_->board.Sessions(); }

std::vector<Entry> CRankingServer::Ranking(int course) const { return impl_->board.Ranking(course); }

} // namespace RankingServer
