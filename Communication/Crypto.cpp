// The record's cipher is part of the wire contract with the server: the low-level
// MD5, RC4 and RSA calls stay, built against the 1.1 interface so that OpenSSL 3
// does not warn about them (this file alone).
#include "Communication/Crypto.h"

#include "Platform/COM/Com.h"

#include <openssl/bio.h>
#include <openssl/md5.h>
#include <openssl/pem.h>
#include <openssl/rc4.h>
#include <openssl/rsa.h>

#include <cstring>
#include <memory>

const char RankingPublicKey[] =
    "-----BEGIN RSA PUBLIC KEY-----\n"
    "MIGJAoGBAK+X3l4skCspIiNgxSxQbyp35NELqNnS+m5Lr1aF6qzK8fXW3k7qfpr7\n"
    "uOMf6kbnJbaeMSLFiu3X3qDr5ZaMXuTYFBnrbs/t783cQfFZ98sbpZ3IlOGbDuWY\n"
    "vR8PJuRLHOODNy/3OhJl/CCiegg6QFlPhMD9czMGqSV3ti8vQH5hAgMBAAE=\n"
    "-----END RSA PUBLIC KEY-----\n";

namespace {

[[noreturn]] void ThrowFailure() { throw static_cast<long>(Com::E_FAIL); }

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct RsaFree {
    void operator()(RSA* rsa) const { RSA_free(rsa); }
};

} // namespace

std::string Md5(const void* bytes, std::size_t size)
{
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5(static_cast<const unsigned char*>(bytes), size, digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

std::string Rc4Encrypt(const std::string& key, const std::string& bytes)
{
    RC4_KEY schedule;
    RC4_set_key(&schedule, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(key.data()));
    std::string output(bytes.size(), '\0');
    RC4(&schedule, bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
        reinterpret_cast<unsigned char*>(output.data()));
    return output;
}

std::string RsaEncryptKey(const std::string& key, const char* publicKeyPem)
{
    // The buffer includes the terminating zero, as the key text always has.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(publicKeyPem, static_cast<int>(std::strlen(publicKeyPem) + 1)));
    if (!bio)
        ThrowFailure();
    std::unique_ptr<RSA, RsaFree> rsa(PEM_read_bio_RSAPublicKey(bio.get(), nullptr, nullptr, nullptr));
    if (!rsa)
        ThrowFailure();
    std::string block(static_cast<std::size_t>(RSA_size(rsa.get())), '\0');
    int length = RSA_public_encrypt(static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(key.data()),
                                    reinterpret_cast<unsigned char*>(block.data()), rsa.get(),
                                    RSA_PKCS1_OAEP_PADDING);
    if (length < 0)
        ThrowFailure();
    block.resize(static_cast<std::size_t>(length));
    return block;
}
