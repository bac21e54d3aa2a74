// Built with a UTF-8 execution character set: the HTTP library's headers are not
// code page 932 clean. Every literal here is ASCII.
#include "Communication/Server/RankingServer.h"

#include "Communication/Crypto.h"
#include "Communication/ParameterList.h"
#include "Communication/RecordForm.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

namespace RankingServer {

namespace {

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

bool PercentDecode(const std::string& text, std::string& decoded)
{
    decoded.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        int high = HexValue(text[i + 1]);
        int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

bool IsDecimal(const std::string& text)
{
    return !text.empty() && text.size() < 10 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Reply(int status, const std::string& name, const std::string& value)
{
    return "status=" + std::to_string(status) + "&" + name + "=" + UrlEncode(value);
}

} // namespace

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
    BIO* bio = BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size()));
    EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    if (!key)
        return false;
    bool ok = false;
    std::size_t blockSize = static_cast<std::size_t>(EVP_PKEY_get_size(key));
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
    if (context && blob.size() >= blockSize && EVP_PKEY_decrypt_init(context) > 0 &&
        EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING) > 0) {
        const auto* block = reinterpret_cast<const unsigned char*>(blob.data() + blob.size() - blockSize);
        unsigned char sessionKey[512];
        std::size_t keyLength = sizeof sessionKey;
        if (EVP_PKEY_decrypt(context, sessionKey, &keyLength, block, blockSize) > 0 && keyLength == 16) {
            form = Rc4Encrypt(std::string(reinterpret_cast<char*>(sessionKey), keyLength),
                              blob.substr(0, blob.size() - blockSize));
            ok = true;
        }
    }
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(key);
    return ok;
}

struct CRankingServer::Impl {
    std::string privateKeyPem;
    std::set<int> courses;
    std::string directory;

    httplib::Server http;
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable released;
    std::set<std::string> held;
    bool stopping = false;
    std::map<std::string, std::pair<int, std::string>> scripted;
    std::map<std::string, int> requestCounts;
    std::vector<std::string> sessions;
    std::set<std::string> openSessions;
    std::set<std::string> usedSessions;
    std::vector<std::string> forms;
    std::map<int, std::vector<Entry>> rankings;
    std::mt19937_64 random{std::random_device{}()};

    // Counts the request, waits while held; false when the test scripted a status instead.
    bool Admit(const std::string& fileName, httplib::Response& response)
    {
        std::unique_lock lock(mutex);
        ++requestCounts[fileName];
        released.wait(lock, [this, &fileName] { return !held.count(fileName) || stopping; });
        auto found = scripted.find(fileName);
        if (found == scripted.end())
            return true;
        response.status = found->second.first;
        response.set_content(found->second.second, "text/plain");
        return false;
    }

    std::string StartSession()
    {
        std::lock_guard lock(mutex);
        char id[17];
        std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(random()));
        openSessions.insert(id);
        sessions.push_back(id);
        return Reply(Success, "session_id", id);
    }

    std::string SendRecord(const std::string& body)
    {
        std::map<std::string, std::string> bodyPairs;
        if (body.rfind("data=", 0) != 0 || !ParseForm(body, bodyPairs) || bodyPairs.size() != 1)
            return Reply(BadRequest, "message", "the body is not one data field");
        std::string form;
        if (!DecryptRecord(privateKeyPem, bodyPairs["data"], form))
            return Reply(BadRequest, "message", "the record cannot be decrypted");
        std::map<std::string, std::string> fields;
        if (!ParseForm(form, fields))
            return Reply(BadRequest, "message", "the record is not a form");

        std::lock_guard lock(mutex);
        forms.push_back(form);
        static const char* const names[] = {"bike", "course", "hashes", "session_id", "time", "username", "version"};
        CParameterList canonical;
        for (const char* name : names) {
            if (!fields.count(name))
                return Reply(BadRequest, "message", std::string("missing ") + name);
            canonical.SetString(name, fields[name]);
        }
        std::map<std::string, std::string> hashes;
        if (fields.size() != std::size(names) || canonical.Serialize() != form || !ParseForm(fields["hashes"], hashes))
            return Reply(BadRequest, "message", "the record form is not canonical");
        if (fields["version"] != RecordVersion)
            return Reply(BadVersion, "message", "unknown version");
        const std::string& session = fields["session_id"];
        if (!openSessions.erase(session)) {
            return Reply(BadSession, "message", usedSessions.count(session) ? "used session" : "unknown session");
        }
        usedSessions.insert(session);
        if (!IsDecimal(fields["course"]) || !courses.count(std::stoi(fields["course"])))
            return Reply(BadCourse, "message", "unknown course");
        if (!IsDecimal(fields["bike"]) || !IsDecimal(fields["time"]) || fields["username"].empty())
            return Reply(BadRequest, "message", "bad bike, time or user name");

        int time = std::stoi(fields["time"]);
        std::vector<Entry>& ranking = rankings[std::stoi(fields["course"])];
        auto position = std::upper_bound(ranking.begin(), ranking.end(), time,
                                         [](int t, const Entry& entry) { return t < entry.time; });
        // Equal times share the better rank.
        auto rank = std::lower_bound(ranking.begin(), ranking.end(), time,
                                     [](const Entry& entry, int t) { return entry.time < t; }) - ranking.begin() + 1;
        ranking.insert(position, Entry{time, fields["username"]});
        return Reply(Success, "rank", std::to_string(rank));
    }
};

CRankingServer::CRankingServer(std::string privateKeyPem, std::set<int> courses, std::string directory)
    : impl_(new Impl)
{
    impl_->privateKeyPem = std::move(privateKeyPem);
    impl_->courses = std::move(courses);
    impl_->directory = std::move(directory);
    Impl& impl = *impl_;
    // One request per connection: a stop never waits for an idle kept-alive connection.
    impl.http.set_keep_alive_max_count(1);
    impl.http.Get(impl.directory + "start_session.cgi", [&impl](const httplib::Request&, httplib::Response& response) {
        if (impl.Admit("start_session.cgi", response))
            response.set_content(impl.StartSession(), "text/plain");
    });
    // The body is read here: the library's own reading refuses form bodies over 8 KB, and
    // the digests of a whole data tree are more than that.
    impl.http.Post(impl.directory + "send_record.cgi", [&impl](const httplib::Request&, httplib::Response& response,
                                                              const httplib::ContentReader& reader) {
        std::string body;
        reader([&body](const char* data, std::size_t length) {
            body.append(data, length);
            return true;
        });
        if (impl.Admit("send_record.cgi", response))
            response.set_content(impl.SendRecord(body), "text/plain");
    });
}

CRankingServer::~CRankingServer() { Stop(); }

int CRankingServer::Start(const std::string& host, int port)
{
    int bound = port == 0 ? impl_->http.bind_to_any_port(host) : (impl_->http.bind_to_port(host, port) ? port : -1);
    if (bound < 0)
        return -1;
    impl_->thread = std::thread([this] { impl_->http.listen_after_bind(); });
    // A stop before the loop runs would be lost and the join would never return.
    while (!impl_->http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bound;
}

void CRankingServer::Stop()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->released.notify_all();
    impl_->http.stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

void CRankingServer::Script(const std::string& fileName, int status, const std::string& body)
{
    std::lock_guard lock(impl_->mutex);
    impl_->scripted[fileName] = {status, body};
}

void CRankingServer::Hold(const std::string& fileName)
{
    std::lock_guard lock(impl_->mutex);
    impl_->held.insert(fileName);
}

void CRankingServer::Release()
{
    {
        std::lock_guard lock(impl_->mutex);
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

std::vector<std::string> CRankingServer::Sessions() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->sessions;
}

std::vector<std::string> CRankingServer::RecordForms() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->forms;
}

std::vector<Entry> CRankingServer::Ranking(int course) const
{
    std::lock_guard lock(impl_->mutex);
    auto found = impl_->rankings.find(course);
    return found == impl_->rankings.end() ? std::vector<Entry>() : found->second;
}

} // namespace RankingServer
