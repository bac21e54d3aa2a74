#pragma once
// Decrypts uploaded records with the server's private key: the RC4 cipher followed by the
// RSA-OAEP block of its key. The key is read once and the decryption contexts are made ready
// once and lent to one thread at a time: parsing the key costs more than a decryption, and
// setting a context up a good part of one.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct evp_pkey_st;
struct evp_pkey_ctx_st;

namespace RankingServer {

class CRecordDecryptor {
public:
    // A key that cannot be read decrypts nothing.
    explicit CRecordDecryptor(const std::string& privateKeyPem);
    ~CRecordDecryptor();
    CRecordDecryptor(const CRecordDecryptor&) = delete;
    CRecordDecryptor& operator=(const CRecordDecryptor&) = delete;

    // The record form and the key it was encrypted under; false when the blob cannot be read.
    bool Decrypt(const std::string& blob, std::string& form, std::string& sessionKey);

    // How many contexts were set up: one per thread that decrypted at once, at most.
    std::size_t ContextsMade() const;

private:
    std::unique_ptr<evp_pkey_st, void (*)(evp_pkey_st*)> key_;
    mutable std::mutex mutex_;
    std::vector<evp_pkey_ctx_st*> idle_;
    std::size_t made_ = 0;
};

} // namespace RankingServer
