#pragma once
// The cryptography of the ranking upload. Byte strings travel in std::string.
// Failures of the library are thrown as a long result code (E_FAIL).
#include <cstddef>
#include <string>

// The server's RSA public key, PKCS#1 "RSA PUBLIC KEY" PEM text. A server operator
// installs their own key here; this one belongs to tools/ranking-server's test key.
extern const char RankingPublicKey[];

// One-shot MD5: 16 bytes.
std::string Md5(const void* bytes, std::size_t size);
// RC4 under the key over the whole input; the output has the input's length.
std::string Rc4Encrypt(const std::string& key, const std::string& bytes);
// The key encrypted with RSA-OAEP under the PEM public key: as many bytes as the modulus.
std::string RsaEncryptKey(const std::string& key, const char* publicKeyPem = RankingPublicKey);
