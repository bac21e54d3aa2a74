/*
 * Decrypts uploaded record blobs with one private key that is read once into key_. Decrypt borrows
 * an OAEP decryption context from the mutex-guarded idle_ pool, or makes a new one and counts it
 * in made_ when the pool is empty, then returns it to the pool whatever the outcome. DecryptWith
 * treats the blob's last key-size bytes as the RSA block holding a 16-byte session key and
 * RC4-decrypts the bytes before it with that key. The destructor frees the pooled contexts, and
 * key_ frees the key through EVP_PKEY_free.
 */
#include "Communication/Server/RecordDecryptor.h"

#include "Communication/Crypto.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace RankingServer {

namespace {

// The caller owns the returned key; an unreadable PEM gives null.
EVP_PKEY* ReadPrivateKey(const std::string& privateKeyPem)
{
    BIO* bio = BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size()));
    EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    return key;
}

// A context made ready for OAEP decryption with the key, or null.
EVP_PKEY_CTX* DecryptionContext(EVP_PKEY* key)
{
    // With a null key (an unreadable PEM) no context is ever made, so every Decrypt returns false.
    EVP_PKEY_CTX* context = key ? EVP_PKEY_CTX_new(key, nullptr) : nullptr;
    if (context && (EVP_PKEY_decrypt_init(context) <= 0 ||
                    EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING) <= 0)) {
        EVP_PKEY_CTX_free(context);
        context = nullptr;
    }
    return context;
}

bool DecryptWith(EVP_PKEY_CTX* context, const std::string& blob, std::string& form, std::string& sessionKey)
{
    // The block is as long as the key's modulus: with a 2048-bit key it is 256 bytes, so a
    // 300-byte blob holds 44 cipher bytes followed by the block.
    auto blockSize = static_cast<std::size_t>(EVP_PKEY_get_size(EVP_PKEY_CTX_get0_pkey(context)));
    if (blob.size() < blockSize)
        return false;
    const auto* block = reinterpret_cast<const unsigned char*>(blob.data() + blob.size() - blockSize);
    unsigned char keyBytes[512];
    std::size_t keyLength = sizeof keyBytes;
    // The buffer takes plaintext from moduli up to 4096 bits; keyLength goes in as its capacity
    // and comes out as the plaintext length, and any length but 16 is refused.
    if (EVP_PKEY_decrypt(context, keyBytes, &keyLength, block, blockSize) <= 0 || keyLength != 16)
        return false;
    sessionKey.assign(reinterpret_cast<char*>(keyBytes), keyLength);
    // RC4 is symmetric, so running the cipher bytes through the encrypt routine again with the
    // session key yields the form.
    form = Rc4Encrypt(sessionKey, blob.substr(0, blob.size() - blockSize));
    return true;
}

} // namespace

CRecordDecryptor::CRecordDecryptor(const std::string& privateKeyPem)
    : key_(ReadPrivateKey(privateKeyPem), &EVP_PKEY_free)
{
}

CRecordDecryptor::~CRecordDecryptor()
{
    for (EVP_PKEY_CTX* context : idle_)
        EVP_PKEY_CTX_free(context);
}

bool CRecordDecryptor::Decrypt(const std::string& blob, std::string& form, std::string& sessionKey)
{
    EVP_PKEY_CTX* context = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            context = idle_.back();
            idle_.pop_back();
        }
    }
    if (!context) {
        context = DecryptionContext(key_.get());
        if (!context)
            return false;
        std::lock_guard lock(mutex_);
        ++made_;
    }
    // A failed decryption changes nothing in the context: it serves the next record as well.
    bool ok = DecryptWith(context, blob, form, sessionKey);
    std::lock_guard lock(mutex_);
    // A context goes back to the pool on failure as well as success.
    idle_.push_back(context);
    return ok;
}

std::size_t CRecordDecryptor::ContextsMade() const
{
    std::lock_guard lock(mutex_);
    return made_;
}

} // namespace RankingServer
