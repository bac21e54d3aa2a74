#include "Controller/ControllerWnd.h"

#include "LibTavirno/IniFile.h"
#include "LibTavirno/TavirnoException.h"
#include "Platform/MFC/App.h"
#include "Platform/MFC/Exception.h"
#include "Platform/Win32/Kernel.h"

namespace Controller {

void CControllerWnd::Init(bool)
{
    if (Tavirno::DebugSettingsEnabled)
        Tavirno::CIniFile::GetInstance().Load(Win32::GetCurrentDirectory() + "/pavek.ini");
    if (!CreateEx(AfxGetApp() ? AfxGetApp()->m_pszAppName : "Pavek", 640, 480))
        throw new CResourceException;
    ShowWindow(true);
    started_ = true;
}

bool CControllerWnd::Frame(double) { return started_; }

void CControllerWnd::CloseOnException(CException* e)
{
    if (!started_)
        return;
    started_ = false;
    e->ReportError();
    DestroyWindow();
}

Win32::LRESULT CControllerWnd::WindowProc(unsigned message, Win32::WPARAM wParam, Win32::LPARAM lParam)
{
    if (message == Win32::WM_CLOSE)
        started_ = false;
    return CWnd::WindowProc(message, wParam, lParam);
}

} // namespace Controller
