/*
 * Builds the ranking upload: the record fields and digest pairs go into a nested form, which is
 * encrypted under a per-upload key and wrapped as the data field.
 */
#include "Communication/RecordForm.h"

#include "Communication/Crypto.h"
#include "Communication/ParameterList.h"
#include "Platform/Win32/Kernel.h"

#include <string>

const std::string RecordVersion = "20050916";

std::string MakeSessionKey(const std::string& sessionId)
{
    std::string text(sessionId.c_str());
    // The tick count makes the key differ between uploads within one session.
    text += std::to_string(Win32::GetTickCount());
    return Md5(text.data(), text.size());
}

std::string EncryptRecord(const std::string& sessionId, const std::string& form)
{
    // The key is made once and used for both halves, so the RSA block carries the very key the RC4
    // part was enciphered with.
    std::string key = MakeSessionKey(sessionId);
    return Rc4Encrypt(key, form) + RsaEncryptKey(key);
}

std::string SerializeRecordForm(const CRecordFields& fields, const CDigestList* digests)
{
    CParameterList digestForm;
    // With no digest list, hashes is sent as an empty value.
    if (digests)
        digestForm.Merge(*digests);
    CParameterList record;
    record.SetString("session_id", fields.sessionId);
    record.SetInt("course", fields.course);
    record.SetInt("bike", fields.bike);
    record.SetInt("time", fields.time);
    record.SetString("username", fields.userName);
    record.SetString("version", RecordVersion);
    record.SetString("hashes", digestForm.Serialize());
    return record.Serialize();
}

std::string MakeRecordBody(const std::string& sessionId, const std::string& form)
{
    CParameterList body;
    body.SetBytes("data", EncryptRecord(sessionId, form));
    return body.Serialize();
}
