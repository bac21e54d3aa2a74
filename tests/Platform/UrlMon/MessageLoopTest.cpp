/*
 * Checks that the system message queue advances pending URL bindings, both when Peek is polled and
 * while Get blocks waiting for a message. The polling test calls Peek once a millisecond, up to
 * 5000 times, until the binding stops. The blocking test uses a stack callback whose OnStopBinding
 * posts a quit, so Get can only return after the binding has stopped. A Watchdog thread ends the
 * process if that takes longer than ten seconds, because a hung Get would never fail by itself.
 */
#include "Platform/MFC/Message.h"
#include "RecordingCallback.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using namespace UrlMon;

// Ends the process if the test is still waiting after ten seconds.
class Watchdog {
public:
    Watchdog()
        : thread_([this] {
              // The wait uses a predicate, so a spurious wake-up does not end it early and a
              // notify sent before the wait begins is not lost.
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::seconds(10), [this] { return finished_; })) {
                  std::fprintf(stderr, "the message loop never woke\n");
                  // std::_Exit ends the process at once, without unwinding the stack or running
                  // atexit handlers.
                  std::_Exit(1);
              }
          })
    {
    }
    // Sets the flag under the lock before notifying, then joins, so the watchdog thread ends
    // inside the test's scope.
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    // Declared last, because members initialise in declaration order: the thread starts only after
    // the mutex, condition and flag exist.
    std::thread thread_;
};


TEST(MessageLoop, PeekAdvancesBindings)
{
    TestHttpServer server;
    RecordingCallback* callback = new RecordingCallback;
    callback->Bind(server.Url("/status/200"));
    // Up to 5000 polls one millisecond apart, about five seconds, ending as soon as the callback
    // stops.
    for (int i = 0; i < 5000 && callback->stops == 0; ++i) {
        SystemMessageQueue().Peek();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(callback->stops, 1);
    EXPECT_EQ(callback->statusAtStop, 200);
    EXPECT_FALSE(HasActiveBindings());
    callback->Release();
}

TEST(MessageLoop, WaitingForAMessageStillAdvancesBindings)
{
    TestHttpServer server;
    Watchdog watchdog;
    // The loop waits for messages; only the binding's stop, quitting the loop, can end the wait.
    class Quitting final : public IBindStatusCallback {
    public:
        Com::HRESULT QueryInterface(const Com::IID&, void**) override { return Com::E_NOINTERFACE; }
        // The count is tracked but never frees anything, since the object lives on the stack. It
        // ends at 1 only if every AddRef was matched by a Release.
        Com::ULONG AddRef() override { return ++count; }
        Com::ULONG Release() override { return --count; }
        Com::HRESULT OnStartBinding(DWORD, IBinding*) override { return Com::S_OK; }
        Com::HRESULT GetPriority(long*) override { return Com::E_NOTIMPL; }
        Com::HRESULT OnLowResource(DWORD) override { return Com::E_NOTIMPL; }
        Com::HRESULT OnProgress(Com::ULONG, Com::ULONG, Com::ULONG, const wchar_t*) override { return Com::E_NOTIMPL; }
        Com::HRESULT OnStopBinding(Com::HRESULT, const wchar_t*) override
        {
            // Posting the quit is what lets the blocking Get below return.
            SystemMessageQueue().PostQuit();
            return Com::S_OK;
        }
        Com::HRESULT GetBindInfo(DWORD* flags, BINDINFO* info) override
        {
            *flags = BINDF_ASYNCHRONOUS;
            *info = BINDINFO{};
            return Com::S_OK;
        }
        Com::HRESULT OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return Com::S_OK; }
        Com::HRESULT OnObjectAvailable(const Com::IID&, Com::IUnknown*) override { return Com::E_NOTIMPL; }
        Com::ULONG count = 1;
    } callback;

    IMoniker* moniker = nullptr;
    IBindCtx* context = nullptr;
    std::wstring url = L"http://127.0.0.1:" + std::to_wstring(server.Port()) + L"/status/200";
    ASSERT_EQ(CreateURLMoniker(nullptr, url.c_str(), &moniker), Com::S_OK);
    ASSERT_EQ(CreateAsyncBindCtx(0, &callback, nullptr, &context), Com::S_OK);
    void* object = nullptr;
    // The call returns MK_S_ASYNCHRONOUS at once; the binding then advances only while the queue
    // is pumped.
    EXPECT_EQ(moniker->BindToStorage(context, nullptr, Com::IID_IStream, &object), MK_S_ASYNCHRONOUS);
    context->Release();
    moniker->Release();

    MSG message;
    // Get blocks until the quit posted from OnStopBinding arrives, and returns false for that
    // quit.
    EXPECT_FALSE(SystemMessageQueue().Get(message));
    EXPECT_FALSE(HasActiveBindings());
    // A count of 1 means the binding released every reference it took on the callback.
    EXPECT_EQ(callback.count, 1u);
}

} // namespace
