/*
 * Tests the URL-moniker bind status callback as a COM object. QueryInterface answers only for
 * IUnknown and IBindStatusCallback and counts references, and the notifications it does not need
 * return E_NOTIMPL. GetBindInfo describes a GET when the callback is built without a body, and a
 * POST whose body is offered as a stream when it has one. A new callback holds one reference, so
 * each test ends with the Release that brings the count to 0.
 */
#include "Communication/BindStatusCallbackImpl.h"

#include <gtest/gtest.h>

namespace {

using namespace UrlMon;
using Communication::CBindStatusCallbackImpl;

TEST(BindStatusCallback, AnswersForItsOwnInterfacesOnly)
{
    CBindStatusCallbackImpl* callback = new CBindStatusCallbackImpl(nullptr);
    void* object = nullptr;
    for (const Com::IID& iid : {Com::IID_IUnknown, IID_IBindStatusCallback}) {
        // A successful query adds a reference, so the following Release returns the count to 1.
        EXPECT_EQ(callback->QueryInterface(iid, &object), Com::S_OK);
        EXPECT_EQ(object, static_cast<IBindStatusCallback*>(callback));
        EXPECT_EQ(callback->Release(), 1u);
    }
    // A failed query sets the out pointer to null, and a null out pointer is answered with
    // E_POINTER.
    EXPECT_EQ(callback->QueryInterface(Com::IID_IStream, &object), Com::E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(callback->QueryInterface(Com::IID_IUnknown, nullptr), Com::E_POINTER);
    // OnStartBinding rejects a null binding with E_INVALIDARG.
    EXPECT_EQ(callback->OnStartBinding(0, nullptr), Com::E_INVALIDARG);
    EXPECT_EQ(callback->GetPriority(nullptr), Com::E_NOTIMPL);
    EXPECT_EQ(callback->OnLowResource(0), Com::E_NOTIMPL);
    EXPECT_EQ(callback->OnProgress(0, 0, 0, nullptr), Com::E_NOTIMPL);
    EXPECT_EQ(callback->OnObjectAvailable(Com::IID_IStream, nullptr), Com::E_NOTIMPL);
    // Detached (no request): the stop reaches nobody.
    EXPECT_EQ(callback->OnStopBinding(Com::S_OK, nullptr), Com::S_OK);
    EXPECT_EQ(callback->Release(), 0u);
}

TEST(BindStatusCallback, GetAsksForAFreshAsynchronousBinding)
{
    CBindStatusCallbackImpl* callback = new CBindStatusCallbackImpl(nullptr);
    DWORD flags = 0;
    BINDINFO info;
    // The verb is preset to 7 to show that GetBindInfo overwrites the caller's structure.
    info.dwBindVerb = 7;
    EXPECT_EQ(callback->GetBindInfo(&flags, &info), Com::S_OK);
    EXPECT_EQ(flags, 0x2811u);
    EXPECT_EQ(info.cbSize, sizeof(BINDINFO));
    EXPECT_EQ(info.dwBindVerb, BINDVERB_GET);
    EXPECT_EQ(info.stgmedData.tymed, TYMED_NULL);
    EXPECT_EQ(info.stgmedData.pstm, nullptr);
    callback->Release();
}

TEST(BindStatusCallback, PostOffersItsBodyWithItsSize)
{
    // The length argument keeps the embedded NUL, so the test checks that all 10 bytes reach the
    // stream, not just those before the NUL.
    const std::string body("data=%00\0x", 10);
    CBindStatusCallbackImpl* callback = new CBindStatusCallbackImpl(nullptr, body);
    DWORD flags = 0;
    BINDINFO info;
    EXPECT_EQ(callback->GetBindInfo(&flags, &info), Com::S_OK);
    EXPECT_EQ(info.dwBindVerb, BINDVERB_POST);
    EXPECT_EQ(info.stgmedData.tymed, TYMED_ISTREAM);
    EXPECT_EQ(info.stgmedData.pUnkForRelease, nullptr);
    EXPECT_EQ(info.cbstgmedData, body.size());
    ASSERT_NE(info.stgmedData.pstm, nullptr);
    std::string sent(body.size(), '\0');
    // The test seeks to the start before reading, since the stream's position after being filled
    // is not assumed.
    info.stgmedData.pstm->Seek(0, Com::STREAM_SEEK_SET, nullptr);
    info.stgmedData.pstm->Read(sent.data(), static_cast<Com::ULONG>(sent.size()), nullptr);
    EXPECT_EQ(sent, body);
    info.stgmedData.pstm->Release(); // the medium's reference is the receiver's
    callback->Release();
}

} // namespace
