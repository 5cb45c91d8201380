// Networking: the HTTP head parser and serialiser, the small HTTP
// utilities, and the loop-driven socket over a socket pair (ordered tagged
// writes, empty writes, read limits and time-outs, the end reported on a
// later pass, closing after the last write).
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "net/AsyncSocket.h"
#include "net/Connectivity.h"
#include "net/HttpMessage.h"
#include "net/Interfaces.h"
#include "net/TcpListener.h"
#include "testkit/Harness.h"

namespace plat::net {
namespace {

// Exercises the networking code with two kinds of test. The parser and utility tests walk tables
// in which a row pairs an input with its expected result. The socket tests create a Harness, then
// a SocketPair, whose one end is driven by an AsyncSocket while the test plays the peer on the
// other with plain send, recv and shutdown. Calls on the socket only queue work: results reach
// SocketLog when the harness runs the loop, so a test queues, runs until the log shows the
// expected count, and then compares. Time limits are checked by advancing the harness clock to
// just before and just after the limit.
TEST(NetHttpMessage, ParsesWhatItCanAndRefusesTheRest) {
    struct Case {
        const char* head;
        bool accepted;
    };
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", true},
        {"\r\nGET /x?y=%20 HTTP/1.0\r\n\r\n", true},  // a stray line end first
        {"GET /\r\n\r\n", true},                      // no version
        {"GET  / HTTP/1.1\r\n\r\n", false},           // two spaces
        {"GET / HTTP/1.1 extra\r\n\r\n", false},
        {"GET / HTTP/11\r\n\r\n", false},
        {"GET / FOO/1.1\r\n\r\n", false},
        {"G(T / HTTP/1.1\r\n\r\n", false},
        {"GET /\x01 HTTP/1.1\r\n\r\n", false},
        {"GET /caf\xC3\xA9 HTTP/1.1\r\n\r\n", false},  // raw bytes in the target
        {"GET / HTTP/1.1\r\nNo colon\r\n\r\n", false},
        {"GET / HTTP/1.1\r\nName : v\r\n\r\n", false},
        {"GET / HTTP/1.1\r\nA: 1\r\n folded\r\n\r\n", false},
        {"GET / HTTP/1.1\r\nA: x\x01y\r\n\r\n", false},
        {"GET / HTTP/1.1\r\n: empty name\r\n\r\n", false},
        {"GET / HTTP/1.1\r\n\r\nmore", false},  // bytes after the end
    };
    // A row counts as accepted only if the bytes were taken and the head is finished, so input
    // that merely leaves the parser waiting for more counts as not accepted.
    for (const Case& c : cases) {
        HttpMessage message = HttpMessage::request();
        bool ok = message.appendBytes(c.head);
        EXPECT_EQ(ok && message.isHeaderComplete(), c.accepted) << c.head;
    }
    HttpMessage message = HttpMessage::request();
    // The last piece is the empty line that completes the head. Field names are sent in odd case
    // and with uneven spaces to show that lookup ignores case and that values are trimmed at both
    // ends.
    for (std::string_view line : {"GET /a/b?q=%2e&x HTTP/1.1\r\n", "hOsT:  example \r\n", "X-Empty:\r\n", "\r\n"})
        ASSERT_TRUE(message.appendBytes(line));
    EXPECT_EQ(message.method(), "GET");
    // The target stays as it was sent: "%2e" is not decoded, and the split into path and query at
    // "?" drops only the "?" itself.
    EXPECT_EQ(message.target(), "/a/b?q=%2e&x");
    EXPECT_EQ(message.path(), "/a/b");
    EXPECT_EQ(message.query(), "q=%2e&x");
    EXPECT_EQ(message.version(), "HTTP/1.1");
    EXPECT_EQ(message.headerField("Host"), "example");
    // A field sent without a value is present and empty, which callers can tell from a field that
    // was not sent at all.
    EXPECT_EQ(message.headerField("x-empty"), "");
    EXPECT_FALSE(message.headerField("Missing"));
    // A line may arrive in pieces.
    HttpMessage pieces = HttpMessage::request();
    // Half a version is no error yet, because the request line can only be judged once its line
    // end has arrived.
    EXPECT_TRUE(pieces.appendBytes("GET / HT"));
    EXPECT_FALSE(pieces.isHeaderComplete());
    EXPECT_TRUE(pieces.appendBytes("TP/1.1\r\n\r\n"));
    EXPECT_TRUE(pieces.isHeaderComplete());
}

TEST(NetHttpMessage, SerialisesFieldsInOrderWithReasonPhrases) {
    HttpMessage response = HttpMessage::response(206, "HTTP/1.1");
    response.setHeaderField("Content-Length", "1");
    response.setHeaderField("Date", "d");
    response.setHeaderField("content-length", "2");  // replaced in its place
    // Replacing a field matches its name without regard to case and keeps the first spelling and
    // position, so "content-length" changes the value to 2 but the line still reads
    // "Content-Length" and stays ahead of "Date".
    EXPECT_EQ(response.serialize(), "HTTP/1.1 206 Partial Content\r\nContent-Length: 2\r\nDate: d\r\n\r\n");
    const std::pair<int, const char*> phrases[] = {{200, "OK"},
                                                   {302, "Found"},
                                                   {400, "Bad Request"},
                                                   {403, "Forbidden"},
                                                   {404, "Not Found"},
                                                   {405, "Method Not Allowed"},
                                                   {411, "Length Required"},
                                                   {413, "Request Entity Too Large"},
                                                   {414, "Request-URI Too Large"},
                                                   {429, "Too Many Requests"},
                                                   {431, "Request Header Fields Too Large"},
                                                   {503, "Service Unavailable"},
                                                   {505, "HTTP Version not supported"},
                                                   {507, "Insufficient Storage"}};
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses.
    for (const auto& [status, phrase] : phrases) EXPECT_STREQ(reasonPhrase(status), phrase);
}

TEST(NetUtilities, PercentDecodingNumbersAndUuids) {
    struct Decode {
        const char* in;
        std::optional<std::string> out;
    };
    // A plus sign is left alone, and one bad escape refuses the whole input. Refused are cut or
    // non-hex escapes, an encoded NUL, and bytes that are not valid UTF-8: "%C3" lacks its second
    // byte, "%C0%AF" is an overlong slash, and "%ED%A0%80" is a surrogate.
    const Decode decodes[] = {{"a%20b", "a b"},      {"%E4%B8%AD", "\xE4\xB8\xAD"}, {"a+b", "a+b"},
                              {"%2e%2E", ".."},      {"%", std::nullopt},          {"%4", std::nullopt},
                              {"%zz", std::nullopt}, {"%00", std::nullopt},        {"%C3", std::nullopt},
                              {"%C0%AF", std::nullopt}, {"%ED%A0%80", std::nullopt}};
    for (const Decode& d : decodes) EXPECT_EQ(percentDecode(d.in), d.out) << d.in;

    struct Number {
        const char* in;
        // loose is what parseUnsignedDecimal gives, plain what parsePlainDecimal gives. The first
        // skips a leading space and stops at the first non-digit, so " 42x" is 42; the second
        // refuses that same text.
        std::optional<uint64_t> loose, plain;
    };
    // The last two rows sit on either side of the 64-bit limit: the largest value parses, and one
    // more is refused instead of wrapping round to 0.
    const Number numbers[] = {{"42", 42, 42},
                              {" 42x", 42, std::nullopt},
                              {"+1", std::nullopt, std::nullopt},
                              {"-1", std::nullopt, std::nullopt},
                              {"", std::nullopt, std::nullopt},
                              {"18446744073709551615", UINT64_MAX, UINT64_MAX},
                              {"18446744073709551616", std::nullopt, std::nullopt}};
    for (const Number& n : numbers) {
        EXPECT_EQ(parseUnsignedDecimal(n.in), n.loose) << n.in;
        EXPECT_EQ(parsePlainDecimal(n.in), n.plain) << n.in;
    }

    // A repeated UUID would not enlarge the set, so 64 entries at the end mean that all 64 were
    // different.
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        std::string uuid = newUuidString();
        // This must stop the test on failure, because the check of index 14 below relies on the
        // length.
        ASSERT_EQ(uuid.size(), 36u);
        for (size_t k = 0; k < uuid.size(); ++k) {
            // The groups are 8, 4, 4, 4 and 12 digits long, which puts the dashes at 8, 13, 18 and
            // 23. The digits must be upper case.
            bool dash = k == 8 || k == 13 || k == 18 || k == 23;
            bool hex = (uuid[k] >= '0' && uuid[k] <= '9') || (uuid[k] >= 'A' && uuid[k] <= 'F');
            EXPECT_TRUE(dash ? uuid[k] == '-' : hex) << uuid;
        }
        // The first digit of the third group is the UUID version; 4 marks a random one.
        EXPECT_EQ(uuid[14], '4');
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(NetUtilities, PercentEncodingKeepsAComponentWhole) {
    struct Encode {
        // A std::string with an explicit length, since one row contains a NUL at which a C string
        // would end.
        std::string in;
        const char* out;
    };
    const Encode encodes[] = {{"plain-Name_1.0~", "plain-Name_1.0~"},
                              {"a b+c", "a%20b%2Bc"},
                              {"&?#/=..%", "%26%3F%23%2F%3D..%25"},
                              {"\xE4\xB8\xAD", "%E4%B8%AD"},
                              {std::string("nul\0\r\n", 6), "nul%00%0D%0A"},
                              {"", ""}};
    for (const Encode& e : encodes) {
        std::string encoded = percentEncode(e.in);
        EXPECT_EQ(encoded, e.out);
        // None of the characters that separate parts of a URL may survive, or the component would
        // be split where it is inserted. The percent sign is not in this list because the escapes
        // themselves use it.
        EXPECT_EQ(encoded.find_first_of("/?#&=+ "), std::string::npos);
        // Decoding must give the input back, except for the row with a NUL, since percentDecode
        // refuses "%00".
        if (e.in.find('\0') == std::string::npos) { EXPECT_EQ(percentDecode(encoded), e.in); }
    }
}

TEST(NetConnectivity, CountsEachUpInterfaceWithAnAddressOnceByItsKind) {
    test::Harness h;
    // Builds one row of an interface list. An empty address stands for an interface without one
    // and gets family 0.
    auto entry = [](const char* name, const char* address, bool up, bool loopback, bool wireless) {
        return InterfaceAddress{name, address[0] ? AF_INET : 0, address, up, loopback, wireless};
    };
    struct Case {
        const char* what;
        // No value means that the list could not be had, which must read as not connected, just
        // like a list without a usable entry.
        std::optional<std::vector<InterfaceAddress>> list;
        bool connected;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {"no list", std::nullopt, false, {}},
        {"loopback only", std::vector{entry("lo", "127.0.0.1", true, true, false)}, false, {}},
        {"down, or up without an address",
         std::vector{entry("eth0", "10.0.0.2", false, false, false), entry("wlan0", "", true, false, true)}, false, {}},
        {"wired, then Wi-Fi with two addresses",
         std::vector{entry("lo", "127.0.0.1", true, true, false), entry("eth0", "10.0.0.2", true, false, false),
                     entry("wlan0", "192.168.1.20", true, false, true), entry("wlan0", "fe80::1", true, false, true)},
         true, {kConnectionOther, kConnectionWifi}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The source captures its own copy of the list, so it does not refer to the table row when
        // it is called.
        auto list = c.list;
        setInterfaceSource([list] { return list; });
        auto now = connectivity();
        EXPECT_EQ(now->isConnected(), c.connected);
        // The comparison covers order and repeats: wlan0 appears with two addresses but adds Wi-Fi
        // once, after the kind of eth0, which is listed first.
        EXPECT_EQ(now->connectionKinds(), c.kinds);
    }
}

// Records what a socket reports, and on which pass of the loop.
struct SocketLog : AsyncSocketDelegate {
    std::vector<std::pair<std::string, long>> reads;
    std::vector<long> writes;
    int error = 0;
    // A counter and not a flag, so that an end reported twice would be noticed.
    int ended = 0;
    void socketDidReadData(AsyncSocket&, std::string data, long tag) override { reads.emplace_back(data, tag); }
    void socketDidWriteData(AsyncSocket&, long tag) override { writes.push_back(tag); }
    void socketWillDisconnectWithError(AsyncSocket&, int e) override { error = e; }
    void socketDidDisconnect(AsyncSocket&) override { ++ended; }
};

// Owns both ends of a connected pair: the first descriptor is handed to the AsyncSocket, the
// second stays a plain descriptor that the destructor closes. Tests declare it after the Harness,
// so it is destroyed while the harness still exists.
struct SocketPair {
    std::shared_ptr<AsyncSocket> socket;
    int peer = -1;
    // Held here as well, so a test can read the log after the socket has closed or let go of its
    // delegate.
    std::shared_ptr<SocketLog> log = std::make_shared<SocketLog>();
    SocketPair() {
        int fds[2];
        // EXPECT and not ASSERT, because ASSERT returns from the function with a value, which a
        // constructor does not allow.
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        socket = AsyncSocket::adopt(fds[0]);
        socket->setDelegate(log);
        peer = fds[1];
    }
    ~SocketPair() { close(peer); }
    // Takes whatever has arrived, without waiting. The bytes are consumed, so a second call gives
    // only newer ones, and an empty result can mean either that nothing is there yet or that the
    // socket has ended.
    std::string readPeer() {
        std::string out;
        char buffer[4096];
        ssize_t n;
        while ((n = recv(peer, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) out.append(buffer, static_cast<size_t>(n));
        return out;
    }
};

TEST(NetAsyncSocket, WritesInOrderEmptyOnesIgnoredAndCloseAfterTheLast) {
    test::Harness h;
    SocketPair pair;
    pair.socket->writeData("one", Seconds(-1), 1);
    pair.socket->writeData("", Seconds(-1), 2);
    pair.socket->writeData("two", Seconds(-1), 3);
    EXPECT_TRUE(pair.log->writes.empty()) << "never from inside the call";
    ASSERT_TRUE(h.runUntil([&] { return pair.log->writes.size() == 2; }, Seconds(5)));
    // The empty write with tag 2 is neither sent nor reported.
    EXPECT_EQ(pair.log->writes, (std::vector<long>{1, 3}));
    pair.socket->writeData("last", Seconds(-1), 4);
    // Write 4 is already queued and still goes out; write 5 comes after this call and is dropped,
    // so the third report is that of tag 4.
    pair.socket->disconnectAfterWriting();
    pair.socket->writeData("ignored", Seconds(-1), 5);
    ASSERT_TRUE(h.runUntil([&] { return pair.log->writes.size() == 3; }, Seconds(5)));
    shutdown(pair.peer, SHUT_WR);  // the peer ends: the lingering close completes
    ASSERT_TRUE(h.runUntil([&] { return pair.log->ended == 1; }, Seconds(5)));
    // The peer shut down only its sending side, so it can still read everything that was sent to
    // it.
    EXPECT_EQ(pair.readPeer(), "onetwolast");
    EXPECT_EQ(pair.log->error, 0);
}

TEST(NetAsyncSocket, ALingeringCloseReadsOutAPeerStillSendingUntilItEndsOrFiveSecondsPass) {
    test::Harness h;
    // A peer that goes on sending a large body after the last reply is read
    // out whole: a close with its bytes unread would reset it, often before
    // it has read the reply.
    SocketPair sending;
    sending.socket->writeData("reply", Seconds(-1), 1);
    sending.socket->disconnectAfterWriting();
    const std::string chunk(64 * 1024, 'x');
    size_t sent = 0;
    int failed = 0;  // the errno of a refused send
    // The condition itself does the sending, once per pass. It must return when the buffer is
    // full, because the socket empties that buffer on the same loop.
    ASSERT_TRUE(h.runUntil(
        [&] {
            while (sent < 8 * 1024 * 1024 && !failed) {
                // MSG_NOSIGNAL turns a send to a closed socket into an error code; otherwise
                // SIGPIPE would end the test process.
                ssize_t n = send(sending.peer, chunk.data(), chunk.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n > 0) sent += static_cast<size_t>(n);
                else if (errno != EAGAIN && errno != EWOULDBLOCK) failed = errno;
                // Leaves the inner loop both when the buffer is full and on a real error; only the
                // latter sets failed and ends the wait.
                if (n <= 0) break;
            }
            return failed || sent >= 8 * 1024 * 1024;
        },
        Seconds(30)));
    EXPECT_EQ(failed, 0) << "refused after " << sent << " bytes: " << strerror(failed);
    // The socket stays open even after 8 MiB, because the peer has not ended yet.
    EXPECT_FALSE(sending.socket->isClosed());
    EXPECT_EQ(sending.readPeer(), "reply");
    shutdown(sending.peer, SHUT_WR);
    ASSERT_TRUE(h.runUntil([&] { return sending.log->ended == 1; }, Seconds(5)));
    EXPECT_EQ(sending.log->error, 0);

    // A peer that neither sends nor ends is closed after five seconds.
    SocketPair silent;
    silent.socket->writeData("reply", Seconds(-1), 1);
    silent.socket->disconnectAfterWriting();
    ASSERT_TRUE(h.runUntil([&] { return silent.readPeer() == "reply"; }, Seconds(5)));
    // 4.9 s and then 0.2 s more put the two checks at 4.9 s and 5.1 s, on either side of the
    // limit.
    h.advance(Seconds(4.9));
    EXPECT_FALSE(silent.socket->isClosed());
    h.advance(Seconds(0.2));
    EXPECT_TRUE(silent.socket->isClosed());
    EXPECT_EQ(silent.log->ended, 1);
}

TEST(NetAsyncSocket, ReadsToTerminatorAndLengthWithLimits) {
    test::Harness h;
    SocketPair pair;
    std::string data = "GET / HTTP/1.1\r\nabcdefXYZ";
    ASSERT_EQ(send(pair.peer, data.data(), data.size(), 0), static_cast<ssize_t>(data.size()));
    // The request line with its terminator is exactly 16 bytes, so a read that just reaches its
    // limit still succeeds. The last argument is the tag, and so is the 16 in the next call.
    pair.socket->readToData("\r\n", Seconds(-1), 16, 15);
    pair.socket->readToLength(6, Seconds(-1), 16);
    ASSERT_TRUE(h.runUntil([&] { return pair.log->reads.size() == 2; }, Seconds(5)));
    EXPECT_EQ(pair.log->reads[0], (std::pair<std::string, long>{"GET / HTTP/1.1\r\n", 15}));
    EXPECT_EQ(pair.log->reads[1], (std::pair<std::string, long>{"abcdef", 16}));
    // "XYZ" and more without a terminator within 8 bytes ends the socket.
    pair.socket->readToData("\r\n", Seconds(-1), 8, 15);
    // "XYZ" left from before and "12345" make 8 bytes without a terminator. The line end that
    // follows lies past the limit and does not save the read.
    ASSERT_EQ(send(pair.peer, "12345\r\n", 7, 0), 7);
    ASSERT_TRUE(h.runUntil([&] { return pair.log->ended == 1; }, Seconds(5)));
    EXPECT_EQ(pair.log->error, EMSGSIZE);
    EXPECT_EQ(pair.log->ended, 1);
    EXPECT_EQ(pair.log->reads.size(), 2u);

    // Asked to deliver, a read that reaches its maximum completes with those
    // bytes, and the next read goes on after them.
    SocketPair told;
    ASSERT_EQ(send(told.peer, "0123456789\r\nnext\r\n", 18, 0), 18);
    told.socket->readToData("\r\n", Seconds(-1), 8, 15, AsyncSocket::AtMaxLength::Deliver);
    told.socket->readToData("\r\n", Seconds(-1), 8, 16, AsyncSocket::AtMaxLength::Deliver);
    told.socket->readToData("\r\n", Seconds(-1), 8, 17, AsyncSocket::AtMaxLength::Deliver);
    ASSERT_TRUE(h.runUntil([&] { return told.log->reads.size() == 3; }, Seconds(5)));
    // The line is 12 bytes long with its end, so it is cut at 8. The missing terminator tells the
    // receiver that the line goes on in the next read.
    EXPECT_EQ(told.log->reads[0], (std::pair<std::string, long>{"01234567", 15}));
    EXPECT_EQ(told.log->reads[1], (std::pair<std::string, long>{"89\r\n", 16}));
    EXPECT_EQ(told.log->reads[2], (std::pair<std::string, long>{"next\r\n", 17}));
    EXPECT_FALSE(told.socket->isClosed());
}

TEST(NetAsyncSocket, EndIsReportedOnALaterPassOnlyToAnAttachedDelegate) {
    test::Harness h;
    SocketPair pair;
    pair.socket->disconnect();
    EXPECT_TRUE(pair.socket->isClosed());
    EXPECT_EQ(pair.log->ended, 0) << "not from inside the call";
    h.settle();
    EXPECT_EQ(pair.log->ended, 1);
    SocketPair detached;
    detached.socket->disconnect();
    // The report is already due when the delegate is removed, and it must still be dropped.
    detached.socket->clearDelegate();
    h.settle();
    EXPECT_EQ(detached.log->ended, 0);
}

TEST(NetAsyncSocket, ReadTimeOutRunsOnTheLoopClock) {
    test::Harness h;
    SocketPair pair;
    // The limit is 30 s, so the checks at 29.9 s and 30.1 s enclose it; 100 is the maximum length
    // and 1 the tag.
    pair.socket->readToData("\r\n", Seconds(30), 100, 1);
    h.advance(Seconds(29.9));
    EXPECT_FALSE(pair.socket->isClosed());
    h.advance(Seconds(0.2));
    EXPECT_TRUE(pair.socket->isClosed());
    EXPECT_EQ(pair.log->error, ETIMEDOUT);
    EXPECT_EQ(pair.log->ended, 1);
}

// A toy layer: the peer's bytes reach reads in upper case, a write goes out
// in brackets, a "?" from the peer is answered with "!" by the layer alone,
// writes are held until the peer's first bytes came, and "#" is a fault.
struct BracketLayer : StreamLayer {
    bool ready = false;
    // Bracketed writes made before the peer's first bytes, in order.
    std::string held;
    // A "#" anywhere refuses the whole chunk before any state or output changes.
    bool receive(std::string_view bytes, std::string& plain, std::string& toPeer) override {
        if (bytes.find('#') != std::string_view::npos) return false;
        if (!ready) {
            ready = true;
            // Held writes go out before any answer to this chunk. They are added once only, as
            // ready never becomes false again.
            toPeer += held;
        }
        // "ab?c\n" gives "ABC\n" to the reader and "!" to the peer. The cast to unsigned char is
        // needed because toupper is undefined for negative values.
        for (char c : bytes) {
            if (c == '?') toPeer += '!';
            else plain += static_cast<char>(toupper(static_cast<unsigned char>(c)));
        }
        return true;
    }
    // Returns true even when the text is only held, so the socket reports the write as done before
    // the peer has received anything.
    bool send(std::string_view plain, std::string& toPeer) override {
        (ready ? toPeer : held) += '[' + std::string(plain) + "]";
        return true;
    }
};

TEST(NetAsyncSocket, AStreamLayerStandsBetweenThePeerAndReadsAndWrites) {
    test::Harness h;
    SocketPair pair;
    pair.socket->setStreamLayer(std::make_unique<BracketLayer>());
    pair.socket->writeData("early", Seconds(-1), 1);
    pair.socket->readToData("\n", Seconds(-1), 100, 7);
    ASSERT_TRUE(h.runUntil([&] { return pair.log->writes.size() == 1; }, Seconds(5)));
    EXPECT_EQ(pair.readPeer(), "") << "held until the layer is ready";
    ASSERT_EQ(send(pair.peer, "ab?c\n", 5, 0), 5);
    ASSERT_TRUE(h.runUntil([&] { return pair.log->reads.size() == 1; }, Seconds(5)));
    EXPECT_EQ(pair.log->reads[0], (std::pair<std::string, long>{"ABC\n", 7}));
    pair.socket->writeData("late", Seconds(-1), 2);
    ASSERT_TRUE(h.runUntil([&] { return pair.log->writes.size() == 2; }, Seconds(5)));
    // The layer's own answer goes out in its place and is not reported.
    EXPECT_EQ(pair.readPeer(), "[early]![late]");
    EXPECT_EQ(pair.log->writes, (std::vector<long>{1, 2}));
    // A layer that fails ends the socket.
    pair.socket->readToData("\n", Seconds(-1), 100, 8);
    // The chunk contains the terminator the read is waiting for, yet nothing is delivered, because
    // the layer refuses it first.
    ASSERT_EQ(send(pair.peer, "#\n", 2, 0), 2);
    ASSERT_TRUE(h.runUntil([&] { return pair.log->ended == 1; }, Seconds(5)));
    EXPECT_EQ(pair.log->error, EPROTO);
    EXPECT_EQ(pair.log->reads.size(), 1u);
}

TEST(NetTcpListener, NamesEveryAddressItListensOn) {
    test::Harness h;
    auto listener = TcpListener::create();
    std::string error;
    EXPECT_FALSE(listener->listen({}, 0, nullptr, &error)) << "no default address";
    EXPECT_FALSE(listener->listen({"localhost"}, 0, nullptr, &error)) << "numeric addresses only";
    // A refused listen leaves the listener idle and usable, as the next call shows.
    EXPECT_FALSE(listener->isListening());
    // Port 0 lets the system pick a free port, which port() then reports.
    EXPECT_TRUE(listener->listen({"127.0.0.1"}, 0, nullptr, &error)) << error;
    EXPECT_NE(listener->port(), 0);
}

}  // namespace
}  // namespace plat::net
