// Checks of the shared test support: the OpenAPI contract, the fake transport, the loopback
// server, the in-memory secret store and the throwaway keys.

#include "api/JWTService.h"
#include "support/AwaitTask.h"
#include "support/FakeTransport.h"
#include "support/MemorySecretStore.h"
#include "support/OpenApiContract.h"
#include "support/TestKeys.h"
#include "support/TestServer.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using VarnisTest::awaitTask;

namespace {

QNetworkRequest jsonRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    return request;
}

bool finished(QNetworkReply* reply) {
    return QTest::qWaitFor([reply]() { return reply->isFinished(); }, 10000);
}

HttpRequest apiGet(const QString& pathAndQuery) {
    HttpRequest request;
    request.url = QUrl(u"https://api.appstoreconnect.apple.com"_s + pathAndQuery);
    return request;
}

} // namespace

// The contract accepts the request; otherwise the test fails with the violation.
#define VERIFY_ACCEPTED(...)                                                                                 \
    do {                                                                                                     \
        const auto violation = OpenApiContract::check(__VA_ARGS__);                                          \
        QVERIFY2(!violation, qPrintable(violation.value_or(QString())));                                     \
    } while (false)

class TestSupport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_manager.setProxy(QNetworkProxy::NoProxy); }

    // OpenApiContract

    void contractAcceptsDeclaredRequests() {
        if (!OpenApiContract::isAvailable()) {
            QSKIP("The OpenAPI document is not on this checkout.");
        }
        VERIFY_ACCEPTED(u"GET"_s, u"/v1/apps"_s, {u"limit"_s, u"sort"_s});
        VERIFY_ACCEPTED(u"get"_s, u"/v1/apps"_s, {u"fields[apps]"_s, u"filter[bundleId]"_s});
        VERIFY_ACCEPTED(u"PATCH"_s, u"/v1/appStoreVersionLocalizations/abc"_s, {});
        VERIFY_ACCEPTED(u"GET"_s, u"/v1/apps/123/appStoreVersions"_s, {u"limit"_s});
        // The paging token of `next` links on a paged list.
        VERIFY_ACCEPTED(u"GET"_s, u"/v1/apps"_s, {u"cursor"_s, u"limit"_s});
    }

    void contractRejectsUndeclaredRequests() {
        if (!OpenApiContract::isAvailable()) {
            QSKIP("The OpenAPI document is not on this checkout.");
        }
        const auto bogus = OpenApiContract::check(u"GET"_s, u"/v1/apps"_s, {u"limit"_s, u"bogus"_s});
        QVERIFY(bogus);
        QVERIFY2(bogus->contains(u"bogus"_s) && !bogus->contains(u"limit"_s), qPrintable(*bogus));
        QVERIFY(OpenApiContract::check(u"GET"_s, u"/v1/nonsense"_s, {}));
        QVERIFY(OpenApiContract::check(u"GET"_s, u"/v1/apps/"_s, {}));
        QVERIFY(OpenApiContract::check(u"DELETE"_s, u"/v1/apps"_s, {}));
        QVERIFY(OpenApiContract::check(u"PUT"_s, u"/v1/appStoreVersionLocalizations/abc"_s, {}));
        // No `cursor` where there is no paging.
        QVERIFY(OpenApiContract::check(u"PATCH"_s, u"/v1/appStoreVersionLocalizations/abc"_s, {u"cursor"_s}));
    }

    void contractAllowlistAddsEndpointsAndParameters() {
        if (!OpenApiContract::isAvailable()) {
            QSKIP("The OpenAPI document is not on this checkout.");
        }
        const QList<OpenApiContract::AllowedEndpoint> allowed{
            {u"GET"_s, u"/v1/brandNew/{id}/things"_s, {}},
            {u"GET"_s, u"/v1/apps"_s, u"filter[brandNew]"_s},
        };
        VERIFY_ACCEPTED(u"GET"_s, u"/v1/brandNew/7/things"_s, {u"anything"_s}, allowed);
        QVERIFY(OpenApiContract::check(u"POST"_s, u"/v1/brandNew/7/things"_s, {}, allowed));
        VERIFY_ACCEPTED(u"GET"_s, u"/v1/apps"_s, {u"filter[brandNew]"_s}, allowed);
        QVERIFY(
            OpenApiContract::check(u"GET"_s, u"/v1/apps"_s, {u"filter[brandNew]"_s, u"bogus"_s}, allowed));
        QVERIFY(OpenApiContract::check(u"GET"_s, u"/v1/apps"_s, {u"filter[brandNew]"_s}));
    }

    // FakeTransport

    void fakeTransportScriptsAndRecords() {
        FakeTransport fake;
        fake.script(
            "POST", u"/v1/appStoreVersions"_s,
            {FakeTransport::Answer::json(503, {}), FakeTransport::Answer::json(201, "{\"data\":{}}")});
        HttpRequest post = apiGet(u"/v1/appStoreVersions"_s);
        post.method = "POST";
        QCOMPARE(awaitTask(fake.send(post)).status, 503);
        QCOMPARE(awaitTask(fake.send(post)).status, 201);
        QCOMPARE(awaitTask(fake.send(post)).status, 201);

        const HttpResponse missing = awaitTask(fake.send(apiGet(u"/v1/apps/1"_s)));
        QCOMPARE(missing.status, 404);
        QVERIFY(missing.body.contains("NOT_FOUND"));

        fake.failWith("GET", u"/v1/apps"_s, u"Keine Netzwerkverbindung."_s);
        QVERIFY_THROWS_EXCEPTION(TransportError, awaitTask(fake.send(apiGet(u"/v1/apps?limit=1"_s))));

        // A `next` link to another host is answered and checked by its path.
        fake.script("GET", u"/v1/apps/1/appStoreVersions"_s,
                    {FakeTransport::Answer::json(200, "{\"data\":[]}")});
        HttpRequest next;
        next.url = QUrl(u"https://elsewhere.example/v1/apps/1/appStoreVersions?cursor=AB&limit=2"_s);
        QCOMPARE(awaitTask(fake.send(next)).status, 200);

        QCOMPARE(fake.requestCount(), 6);
        QCOMPARE(fake.requestsTo("POST", u"/v1/appStoreVersions"_s).size(), 3);
        VARNIS_VERIFY_CONTRACT(fake);
    }

    void fakeTransportHoldsUntilReleased() {
        FakeTransport fake;
        fake.script("GET", u"/v1/apps"_s, {FakeTransport::Answer::json(200, "{\"data\":[]}")});
        fake.holdReplies(true);
        std::vector<QCoro::Task<HttpResponse>> tasks;
        for (int i = 0; i < 20; ++i) {
            tasks.push_back(fake.send(apiGet(u"/v1/apps?limit=200"_s)));
        }
        QCOMPARE(fake.heldCount(), 20);
        QCOMPARE(fake.requestCount(), 20);
        QVERIFY(std::none_of(tasks.cbegin(), tasks.cend(), [](const auto& t) { return t.isReady(); }));
        fake.releaseHeld();
        QCOMPARE(fake.heldCount(), 0);
        for (auto& task : tasks) {
            QVERIFY(task.isReady());
            QCOMPARE(awaitTask(std::move(task)).status, 200);
        }
    }

    void fakeTransportRecordsContractViolations() {
        if (!OpenApiContract::isAvailable()) {
            QSKIP("The OpenAPI document is not on this checkout.");
        }
        FakeTransport fake;
        fake.setContractMode(FakeTransport::ContractMode::Record);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"OpenAPI contract violation.*bogus"_s));
        awaitTask(fake.send(apiGet(u"/v1/apps?bogus=1"_s)));
        // Uploads and presigned downloads are not API calls.
        HttpRequest upload;
        upload.method = "PUT";
        upload.url = QUrl(u"https://upload.example/itunes-assets/part1?sig=x"_s);
        awaitTask(fake.send(upload));
        QCOMPARE(fake.violations().size(), 1);
    }

    void fakeTransportFailsTheTestOnViolation() {
        if (!OpenApiContract::isAvailable()) {
            QSKIP("The OpenAPI document is not on this checkout.");
        }
        FakeTransport fake;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"OpenAPI contract violation.*/v1/nonsense"_s));
        QEXPECT_FAIL("", "the fake transport fails the test on a contract violation", Continue);
        awaitTask(fake.send(apiGet(u"/v1/nonsense"_s)));
        QCOMPARE(fake.violations().size(), 1);
    }

    // TestServer

    void serverAnswersScriptedReply() {
        TestServer server;
        QVERIFY(server.isListening());
        QCOMPARE(server.baseUrl().toString(), u"http://127.0.0.1:%1"_s.arg(server.port()));
        server.route("GET", u"/v1/apps"_s, [](const TestServer::Request& request) {
            return TestServer::Reply::json(
                200,
                "{\"name\":\"" + request.queryValue(u"filter[name]"_s).value_or(QString()).toUtf8() + "\"}",
                {{"X-Rate-Limit", "user-hour-lim:3600;user-hour-rem:3599;"}});
        });

        QNetworkRequest request(server.url(u"/v1/apps?filter%5Bname%5D=a%20b&limit=2"_s));
        request.setRawHeader("Authorization", "Bearer token");
        std::unique_ptr<QNetworkReply> reply(m_manager.get(request));
        QVERIFY(finished(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->readAll(), "{\"name\":\"a b\"}");
        QCOMPARE(reply->rawHeader("x-rate-limit"), "user-hour-lim:3600;user-hour-rem:3599;");

        QCOMPARE(server.requests().size(), 1);
        const TestServer::Request& seen = server.requests().first();
        QCOMPARE(seen.method, "GET");
        QCOMPARE(seen.path, u"/v1/apps"_s);
        QCOMPARE(seen.target, "/v1/apps?filter%5Bname%5D=a%20b&limit=2");
        const QList<QPair<QString, QString>> query{{u"filter[name]"_s, u"a b"_s}, {u"limit"_s, u"2"_s}};
        QCOMPARE(seen.query, query);
        QCOMPARE(seen.header("authorization"), QByteArray("Bearer token"));
        QVERIFY(!seen.header("X-Not-Sent"));
    }

    void serverReusesOneConnection() {
        TestServer server;
        server.script("GET", u"/v1/apps"_s, {TestServer::Reply::json(200, "{\"data\":[]}")});
        server.script("POST", u"/v1/things"_s, {TestServer::Reply::json(201, "{}")});
        for (int i = 0; i < 5; ++i) {
            std::unique_ptr<QNetworkReply> reply(
                i == 2 ? m_manager.post(jsonRequest(server.url(u"/v1/things"_s)), QByteArray(100000, 'x'))
                       : m_manager.get(QNetworkRequest(server.url(u"/v1/apps"_s))));
            QVERIFY(finished(reply.get()));
            QCOMPARE(reply->error(), QNetworkReply::NoError);
        }
        QCOMPARE(server.requests().size(), 5);
        QCOMPARE(server.requests().at(2).body, QByteArray(100000, 'x'));
        QCOMPARE(server.connectionCount(), 1);
    }

    void serverPlaysSequenceAndGzip() {
        TestServer server;
        server.script("POST", u"/v1/things"_s,
                      {TestServer::Reply{.status = 503}, TestServer::Reply{.status = 503},
                       TestServer::Reply::json(201, "{}")});
        QList<int> statuses;
        for (int i = 0; i < 4; ++i) {
            std::unique_ptr<QNetworkReply> reply(
                m_manager.post(jsonRequest(server.url(u"/v1/things"_s)), "{}"));
            QVERIFY(finished(reply.get()));
            statuses.append(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        }
        QCOMPARE(statuses, (QList<int>{503, 503, 201, 201}));

        const QByteArray big = QByteArray("{\"data\":[") + QByteArray(50000, ' ') + "]}";
        server.script("GET", u"/v1/"_s, {TestServer::Reply{.body = big, .gzip = true}}, RouteMatch::Prefix);
        std::unique_ptr<QNetworkReply> reply(m_manager.get(QNetworkRequest(server.url(u"/v1/anything"_s))));
        QVERIFY(finished(reply.get()));
        QCOMPARE(reply->readAll(), big);
        QVERIFY(reply->rawHeader("Content-Length").toInt() < big.size());
    }

    void serverHoldsRepliesUntilReleased() {
        TestServer server;
        server.script("GET", u"/v1/apps"_s, {TestServer::Reply::json(200, "{\"data\":[]}")});
        server.holdReplies(true);
        std::vector<std::unique_ptr<QNetworkReply>> replies;
        for (int i = 0; i < 4; ++i) {
            replies.emplace_back(m_manager.get(QNetworkRequest(server.url(u"/v1/apps?limit=%1"_s.arg(i)))));
        }
        QTRY_COMPARE(server.heldCount(), 4);
        QVERIFY(
            std::none_of(replies.cbegin(), replies.cend(), [](const auto& r) { return r->isFinished(); }));
        server.releaseHeld();
        for (const auto& reply : replies) {
            QVERIFY(finished(reply.get()));
            QCOMPARE(reply->error(), QNetworkReply::NoError);
        }
        QCOMPARE(server.heldCount(), 0);
    }

    void serverHandlesPipeliningPartialReadsAndClose() {
        TestServer server;
        server.route(
            "", u"/"_s,
            [](const TestServer::Request& request) {
                return TestServer::Reply{.body = request.method + ' ' + request.path.toUtf8() + ' ' +
                                                 request.body};
            },
            RouteMatch::Prefix);
        QTcpSocket socket;
        QByteArray received;
        connect(&socket, &QTcpSocket::readyRead, &socket, [&]() { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket.waitForConnected());
        // Two requests in one write, the second split in the middle of its body.
        socket.write(
            "GET /a HTTP/1.1\r\nHost: x\r\n\r\nPOST /b HTTP/1.1\r\nHost: x\r\nContent-Length: 6\r\n\r\nhal");
        QVERIFY(socket.waitForBytesWritten());
        QTRY_COMPARE(server.requests().size(), 1);
        socket.write("lo");
        QVERIFY(socket.waitForBytesWritten());
        QTRY_VERIFY(received.contains("GET /a "));
        socket.write("!GET /c HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\nGET /ignored HTTP/1.1\r\n\r\n");
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        received += socket.readAll();

        QCOMPARE(server.requests().size(), 3);
        QCOMPARE(server.requests().at(1).body, "hallo!");
        QCOMPARE(received.count("HTTP/1.1 200 OK"), 3);
        const qsizetype a = received.indexOf("GET /a "), b = received.indexOf("POST /b hallo!"),
                        c = received.indexOf("GET /c ");
        QVERIFY2(a > 0 && a < b && b < c, received.constData());
        QVERIFY(received.contains("Connection: close"));
        QVERIFY(received.contains("Content-Length: 14\r\n"));
        QCOMPARE(server.connectionCount(), 1);
    }

    void serverSurvivesEarlyDisconnect() {
        TestServer server;
        server.holdReplies(true);
        {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, server.port());
            QVERIFY(socket.waitForConnected());
            socket.write("GET /v1/apps HTTP/1.1\r\nHost: x\r\n\r\n");
            QTRY_COMPARE(server.heldCount(), 1);
            socket.abort();
        }
        QTRY_COMPARE(server.heldCount(), 0);
        server.releaseHeld();
        server.holdReplies(false);

        std::unique_ptr<QNetworkReply> reply(m_manager.get(QNetworkRequest(server.url(u"/v1/unknown"_s))));
        QVERIFY(finished(reply.get()));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        QVERIFY(reply->readAll().contains("NOT_FOUND"));
        QCOMPARE(server.connectionCount(), 2);
    }

    // MemorySecretStore

    void memorySecretStore() {
        MemorySecretStore store;
        awaitTask(store.save(u"a"_s, "one"));
        awaitTask(store.save(u"a"_s, "two"));
        QCOMPARE(awaitTask(store.read(u"a"_s)), "two");
        awaitTask(store.remove(u"missing"_s));
        try {
            awaitTask(store.read(u"missing"_s));
            QFAIL("reading a missing account must fail");
        } catch (const KeychainError& error) {
            QCOMPARE(error.kind(), KeychainError::Kind::NotFound);
        }
        store.failWith(KeychainError::unavailable(u"no bus"_s));
        try {
            awaitTask(store.save(u"b"_s, "x"));
            QFAIL("the store was told to fail");
        } catch (const KeychainError& error) {
            QCOMPARE(error.kind(), KeychainError::Kind::Unavailable);
        }
        QCOMPARE(store.contents(), (QMap<QString, QByteArray>{{u"a"_s, "two"}}));
        QCOMPARE(store.callCount(), 6);
    }

    // TestKeys

    void testKeysRoundTrip() {
        const TestKey key = makeTestKey();
        QVERIFY(key.privateKeyPEM.startsWith("-----BEGIN PRIVATE KEY-----"));
        QVERIFY(key.publicKeyPEM.startsWith("-----BEGIN PUBLIC KEY-----"));
        QVERIFY(JWTService::isUsableP256Key(key.privateKeyPEM));

        const QDateTime now(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC);
        const QString token =
            JWTService(u"KEY123"_s, u"issuer-1"_s, key.privateKeyPEM).makeToken(std::nullopt, now);
        QVERIFY(verifyES256(token, key));
        QCOMPARE(jwtHeader(token).value(u"kid"_s).toString(), u"KEY123"_s);
        QCOMPARE(jwtPayload(token).value(u"iss"_s).toString(), u"issuer-1"_s);
        QCOMPARE(jwtPayload(token).value(u"iat"_s).toInteger(), now.toSecsSinceEpoch());

        QVERIFY(!verifyES256(token, makeTestKey()));
        QStringList parts = token.split(u'.');
        parts[1] = QString::fromLatin1(JWTService::base64url("{\"iss\":\"someone-else\"}"));
        QVERIFY(!verifyES256(parts.join(u'.'), key));
        QVERIFY(!verifyES256(u"not-a-token"_s, key));
    }

private:
    QNetworkAccessManager m_manager;
};

QTEST_MAIN(TestSupport)
#include "tst_support.moc"
