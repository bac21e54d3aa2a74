/*
 * Joins the arguments with spaces into the app's command line, then initialises and runs it.
 */
#include "Controller/TavirnoApp.h"

int main(int argc, char** argv)
{
    CTavirnoApp app;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            app.m_lpCmdLine += ' ';
        app.m_lpCmdLine += argv[i];
    }
    if (!app.InitInstance())
        return 1;
    return app.Run();
}
