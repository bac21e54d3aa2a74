/*
 * Supplies the exception messages and the message box that shows them. ReportError shows
 * ReportText, which uses the subclass's GetErrorMessage or a general fallback text, in a box
 * captioned with the application name.
 */
#include "Platform/MFC/Exception.h"

#include "Platform/MFC/AppName.h"
#include "Platform/Win32/User.h"

#include <cstdio>
#include <cstring>

bool CException::GetErrorMessage(char* buffer, unsigned size) const
{
    // The base class has no message of its own, but it still leaves the buffer as an empty string
    // when there is room for one.
    if (size > 0)
        buffer[0] = '\0';
    return false;
}

std::string CException::ReportText() const
{
    char message[1024];
    if (!GetErrorMessage(message, sizeof message))
        std::snprintf(message, sizeof message, "%s", "予期しないエラーが発生しました");
    return message;
}

void CException::ReportError() const
{
    Win32::MessageBox(ReportText(), AfxGetAppName());
}

bool CResourceException::GetErrorMessage(char* buffer, unsigned size) const
{
    std::snprintf(buffer, size, "%s", "リソースの作成に失敗しました");
    return true;
}

CFileException::CFileException(const char* fileName)
{
    // The name is truncated to fit 259 bytes plus the terminator, and a null name is stored as
    // empty.
    std::snprintf(fileName_, sizeof fileName_, "%s", fileName ? fileName : "");
}

bool CFileException::GetErrorMessage(char* buffer, unsigned size) const
{
    std::snprintf(buffer, size, "%s%s", fileName_, " にアクセスできません");
    return true;
}
