#pragma once
// The body of the record upload: the record form, RC4-encrypted under a key made
// for this upload, the key RSA-encrypted, both sent as the one form field "data".
#include <string>

class CDigestList;

// The protocol version the server checks.
extern const std::string RecordVersion;

// 16 bytes: MD5 of the session id text followed by the tick count in decimal.
std::string MakeSessionKey(const std::string& sessionId);
// RC4 cipher of the form followed by the RSA block of its key.
std::string EncryptRecord(const std::string& sessionId, const std::string& form);

struct CRecordFields {
    std::string sessionId;
    int course = 0;
    int bike = 0;
    int time = 0;
    std::string userName;
};

// The serialised record form; "hashes" holds the serialised digest form, so it is escaped twice.
std::string SerializeRecordForm(const CRecordFields& fields, const CDigestList* digests);
// "data=" and the escaped blob of the encrypted form.
std::string MakeRecordBody(const std::string& sessionId, const std::string& form);
