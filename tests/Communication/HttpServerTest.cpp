#include "Communication/Server/HttpServer.h"

#include <gtest/gtest.h>

namespace {

using RankingServer::CRequest;
using RankingServer::ParseRequestHead;

TEST(ParseRequestHead, ReadsTheRequestLineAndHeaders)
{
    CRequest request;
    ASSERT_TRUE(ParseRequestHead("POST /cgi/send.cgi?x=1 HTTP/1.1\r\nHost: a\r\nContent-LENGTH:  42 \r\n"
                                 "Expect:\r\nhost: b",
                                 request));
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/cgi/send.cgi");
    EXPECT_EQ(request.contentLength, 42u);
    // A repeated header keeps its first value.
    EXPECT_EQ(request.headers.at("host"), "a");
    EXPECT_EQ(request.headers.at("expect"), "");

    ASSERT_TRUE(ParseRequestHead("GET / HTTP/1.0", request));
    EXPECT_EQ(request.path, "/");
    EXPECT_EQ(request.contentLength, 0u);
    EXPECT_TRUE(request.headers.empty());
}

TEST(ParseRequestHead, RefusesWhatItCannotRead)
{
    const char* heads[] = {
        "",
        "GET",
        "GET /",
        "GET / HTTP/2.0",
        "GET / HTTP/1.10",
        "GET x HTTP/1.1",
        "GET  / HTTP/1.1",
        " / HTTP/1.1",
        "GET / HTTP/1.1\r\nno colon",
        "GET / HTTP/1.1\r\n: empty name",
        "GET / HTTP/1.1\r\n",
        "POST / HTTP/1.1\r\nContent-Length: -1",
        "POST / HTTP/1.1\r\nContent-Length: 1e3",
        "POST / HTTP/1.1\r\nContent-Length:",
        "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999",
        "POST / HTTP/1.1\r\nTransfer-Encoding: chunked",
        // Two lengths, equal or not: which one a proxy in front believed is unknown.
        "POST / HTTP/1.1\r\nContent-Length: 42\r\ncontent-length: 7",
        "POST / HTTP/1.1\r\nContent-Length: 7\r\nContent-Length: 7",
    };
    for (const char* head : heads) {
        CRequest request;
        EXPECT_FALSE(ParseRequestHead(head, request)) << head;
    }
}

} // namespace
