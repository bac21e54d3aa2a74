#include "Controller/ControllerWnd.h"
#include "Controller/TavirnoApp.h"
#include "LibTavirno/Logger.h"
#include "LibTavirno/TavirnoException.h"
#include "Platform/Win32/Kernel.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace {

using namespace Win32;
namespace fs = std::filesystem;

// The test's clock, in milliseconds.
std::uint64_t now = 0;

// A queue played from a script: each step either runs when the loop asks for a
// message (taking some time) or marks where the loop waits for one.
class ScriptedQueue : public IMessageQueue {
public:
    struct Entry {
        MSG message;
        std::uint64_t handlingMs = 0; // time spent before the message is handed over
    };

    bool Peek() override { return quit_ || (!entries_.empty() && ready_ > 0); }

    bool Get(MSG& message) override
    {
        if (entries_.empty() || quit_)
            return false;
        Entry entry = entries_.front();
        entries_.pop_front();
        if (ready_ > 0)
            --ready_;
        now += entry.handlingMs;
        message = entry.message;
        ++taken_;
        return true;
    }

    void Post(const MSG& message) override { entries_.push_back({message, 0}), ++ready_; }
    void PostQuit() override { quit_ = true; }

    // Queues a message that is waiting at once.
    void Ready(const MSG& message, std::uint64_t handlingMs = 0)
    {
        entries_.push_back({message, handlingMs});
        ++ready_;
    }
    // Queues a message that only arrives when the loop waits for one.
    void Later(const MSG& message, std::uint64_t waitMs = 0) { entries_.push_back({message, waitMs}); }
    int Taken() const { return taken_; }
    bool Empty() const { return entries_.empty(); }

private:
    std::deque<Entry> entries_;
    int ready_ = 0;
    int taken_ = 0;
    bool quit_ = false;
};

// A main window without a real window: frames are scripted.
// What a fake window saw; it outlives the window, which the application deletes on exit.
struct Record {
    bool skipMenu = false;
    int reports = 0;
    std::vector<double> clocks;
    std::vector<unsigned> messages;
};

class FakeWindow : public Controller::CControllerWnd {
public:
    std::function<bool(double)> onFrame;
    std::function<void()> onInit;
    std::shared_ptr<Record> record = std::make_shared<Record>();
    Record& r = *record;

    void Init(bool skip) override
    {
        r.skipMenu = skip;
        started_ = true;
        if (onInit)
            onInit();
    }
    bool Frame(double clock) override
    {
        r.clocks.push_back(clock);
        return onFrame ? onFrame(clock) : true;
    }
    void CloseOnException(CException*) override
    {
        if (!started_)
            return;
        started_ = false;
        ++r.reports;
        PostQuitMessage();
    }
    LRESULT WindowProc(unsigned message, WPARAM, LPARAM) override
    {
        r.messages.push_back(message);
        if (message == WM_USER + 1)
            Tavirno::ThrowTavirnoException(5);
        return 0;
    }
};

class TestApp : public CTavirnoApp {
public:
    explicit TestApp(ScriptedQueue& queue) { SetMessageQueue(&queue); }
    FakeWindow* window = new FakeWindow;
    std::function<void(FakeWindow&)> prepare;

protected:
    Controller::CControllerWnd* CreateMainWindow() override
    {
        if (prepare)
            prepare(*window);
        return window;
    }
};

class TavirnoAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        now = 1000;
        SetTickSource([] { return now; });
        setenv("PAVEK_NO_DIALOGS", "1", 1);
    }
    void TearDown() override { SetTickSource({}); }
    ScriptedQueue queue;
};

MSG Message(CWnd* window, unsigned message, LPARAM lParam = 0) { return MSG{window, message, 0, lParam}; }

} // namespace

TEST(SkipMenu, IsACaseSensitiveSubstringOfTheCommandLine)
{
    struct Case {
        const char* commandLine;
        bool skip;
    } cases[] = {{"a/skipmenub", true}, {"/skipmenu", true}, {"/SKIPMENU", false}, {"", false}, {"skipmenu", false}};
    for (const Case& c : cases) {
        ScriptedQueue queue;
        TestApp app(queue);
        auto record = app.window->record;
        app.m_lpCmdLine = c.commandLine;
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(record->skipMenu, c.skip) << c.commandLine;
    }
}

TEST_F(TavirnoAppTest, StartUpFailureIsReportedAndNoLoopRuns)
{
    TestApp app(queue);
    app.prepare = [](FakeWindow& w) { w.onInit = [] { Tavirno::ThrowTavirnoException(5); }; };
    std::string logPath = Logger::GetInstance().LogFilePath();
    std::uintmax_t logged = fs::exists(logPath) ? fs::file_size(logPath) : 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.InitInstance());
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Engine"), std::string::npos);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // The report outlives the message box: it is in the log as well.
    std::ifstream log(logPath, std::ios::binary);
    log.seekg(static_cast<std::streamoff>(logged));
    std::string added((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(added.find("(ERROR)"), std::string::npos) << added;
    EXPECT_NE(added.find("Engine"), std::string::npos) << added;
}

TEST_F(TavirnoAppTest, RunningOutOfMemoryIsReportedLikeAnyFailureNotAnAbort)
{
    // At start-up: no window, a report in the log, and the program ends with a failure.
    {
        TestApp app(queue);
        app.prepare = [](FakeWindow& w) { w.onInit = [] { throw std::bad_alloc(); }; };
        std::string logPath = Logger::GetInstance().LogFilePath();
        std::uintmax_t logged = fs::exists(logPath) ? fs::file_size(logPath) : 0;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(app.InitInstance());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        std::ifstream log(logPath, std::ios::binary);
        log.seekg(static_cast<std::streamoff>(logged));
        std::string added((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_NE(added.find("(ERROR)"), std::string::npos) << added;
    }
    // In a frame, as a run's world is built: reported once, and the loop ends.
    TestApp app(queue);
    ASSERT_TRUE(app.InitInstance());
    FakeWindow& window = *app.window;
    auto record = window.record;
    window.onFrame = [&](double) -> bool { throw std::bad_alloc(); };
    EXPECT_NE(app.Run(), 0);
    EXPECT_EQ(record->clocks.size(), 1u);
    EXPECT_EQ(record->reports, 1);
}

TEST_F(TavirnoAppTest, MessageTimeDoesNotAdvanceTheClock)
{
    TestApp app(queue);
    ASSERT_TRUE(app.InitInstance());
    FakeWindow& window = *app.window;
    auto record = window.record;
    // Frames take 10 ms each; after the third frame a message takes 500 ms to handle.
    window.onFrame = [&](double) {
        now += 10;
        if (window.r.clocks.size() == 3)
            queue.Ready(Message(&window, WM_KEYDOWN), 500);
        if (window.r.clocks.size() == 6)
            queue.PostQuit();
        return true;
    };
    queue.Later(Message(&window, WM_KEYDOWN)); // keeps Get from failing before the quit
    EXPECT_EQ(app.Run(), 0) << "a normal quit";
    ASSERT_GE(record->clocks.size(), 6u);
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_NEAR(record->clocks[i] - record->clocks[i - 1], 0.010, 1e-9) << i;
}

TEST_F(TavirnoAppTest, WaitingForAMessageCountsAsMessageTime)
{
    TestApp app(queue);
    ASSERT_TRUE(app.InitInstance());
    FakeWindow& window = *app.window;
    auto record = window.record;
    // The first frame asks for no more frames; the loop then waits 2 s for a click.
    window.onFrame = [&](double) {
        now += 10;
        if (window.r.clocks.size() == 3)
            queue.PostQuit();
        return window.r.clocks.size() != 1;
    };
    queue.Later(Message(&window, WM_LBUTTONDOWN), 2000);
    queue.Later(Message(&window, WM_NULL));
    app.Run();
    ASSERT_GE(record->clocks.size(), 3u);
    EXPECT_NEAR(record->clocks[1] - record->clocks[0], 0.010, 1e-9);
}

TEST_F(TavirnoAppTest, NoFrameRunsWithoutTheFrameFlagUntilAMessageComes)
{
    TestApp app(queue);
    ASSERT_TRUE(app.InitInstance());
    FakeWindow& window = *app.window;
    auto record = window.record;
    int takenAtSecondFrame = -1;
    window.onFrame = [&](double) {
        if (window.r.clocks.size() == 2) {
            takenAtSecondFrame = queue.Taken();
            queue.PostQuit();
        }
        return false;
    };
    queue.Later(Message(&window, WM_NULL)); // the posted wake-up of a state change
    queue.Later(Message(&window, WM_NULL));
    app.Run();
    EXPECT_EQ(record->clocks.size(), 2u);
    EXPECT_EQ(takenAtSecondFrame, 1);
}

TEST_F(TavirnoAppTest, SamePointMouseMoveAndPaintDoNotRestartIdleCalls)
{
    TestApp app(queue);
    ASSERT_TRUE(app.InitInstance());
    FakeWindow& window = *app.window;
    auto record = window.record;
    window.onFrame = [&](double) { return false; };
    queue.Later(Message(&window, WM_MOUSEMOVE, MakeLParam(5, 5))); // a new point: idle again
    queue.Later(Message(&window, WM_MOUSEMOVE, MakeLParam(5, 5))); // same point: stays asleep
    queue.Later(Message(&window, WM_PAINT));                       // paint: stays asleep
    queue.Later(Message(&window, WM_KEYDOWN));                     // idle again
    app.Run();
    EXPECT_EQ(record->clocks.size(), 3u);
}

TEST_F(TavirnoAppTest, IdleCountRisesPerFrameAndRestartsAfterAMessage)
{
    struct CountingApp : TestApp {
        using TestApp::TestApp;
        std::vector<long> counts;
        bool OnIdle(long count) override
        {
            counts.push_back(count);
            return TestApp::OnIdle(count);
        }
    } app(queue);
    ASSERT_TRUE(app.InitInstance());
    FakeWindow& window = *app.window;
    auto record = window.record;
    window.onFrame = [&](double) {
        if (window.r.clocks.size() == 3)
            queue.Ready(Message(&window, WM_KEYDOWN));
        if (window.r.clocks.size() == 5)
            queue.PostQuit();
        return true;
    };
    queue.Later(Message(&window, WM_NULL));
    app.Run();
    ASSERT_GE(app.counts.size(), 5u);
    EXPECT_EQ(std::vector<long>(app.counts.begin(), app.counts.begin() + 5), (std::vector<long>{0, 1, 2, 0, 1}));
}

TEST_F(TavirnoAppTest, AnExceptionInAFrameIsReportedOnceAndEndsTheLoop)
{
    TestApp app(queue);
    ASSERT_TRUE(app.InitInstance());
    FakeWindow& window = *app.window;
    auto record = window.record;
    window.onFrame = [&](double) -> bool { Tavirno::ThrowTavirnoException(7, "x"); };
    queue.Later(Message(&window, WM_USER + 1)); // a handler that throws too, after the window closed
    EXPECT_NE(app.Run(), 0) << "a failure ends the program with a failure status";
    EXPECT_EQ(record->clocks.size(), 1u);
    EXPECT_EQ(record->reports, 1);
}

TEST_F(TavirnoAppTest, AnExceptionInAHandlerGoesToTheWindow)
{
    TestApp app(queue);
    ASSERT_TRUE(app.InitInstance());
    FakeWindow* window = app.window;
    auto record = window->record;
    int reports = -1;
    window->onFrame = [&](double) {
        if (window->r.clocks.size() == 2)
            reports = window->r.reports;
        return window->r.clocks.size() < 2;
    };
    queue.Ready(Message(window, WM_USER + 1));
    queue.Later(Message(window, WM_KEYDOWN));
    EXPECT_NE(app.Run(), 0) << "a failure ends the program with a failure status";
    EXPECT_EQ(reports, -1); // the loop ended before a second frame could run
    EXPECT_EQ(record->messages.front(), WM_USER + 1u);
    EXPECT_EQ(record->reports, 1);
}
