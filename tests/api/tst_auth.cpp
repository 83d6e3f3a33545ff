#include "api/AuthenticationService.h"
#include "api/JWTService.h"
#include "support/TestKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;

namespace {

const QDateTime start(QDate(2026, 1, 15), QTime(10, 0, 0, 750), Qt::UTC);

// A freshly generated key of another kind, as PKCS#8 or as the older SEC1 ("traditional") block.
QByteArray foreignKeyPEM(EVP_PKEY* key, bool traditional) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    const int ok =
        traditional
            ? PEM_write_bio_PrivateKey_traditional(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
            : PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    EVP_PKEY_free(key);
    if (ok != 1) {
        qFatal("OpenSSL could not write a test key");
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, qsizetype(length));
}

QByteArray decodePart(const QByteArray& part) {
    return QByteArray::fromBase64(part, QByteArray::Base64UrlEncoding);
}

} // namespace

class TestAuth : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tokenForm();
    void scopeWhenGiven();
    void rejectsKeys_data();
    void rejectsKeys();
    void cachedToken_data();
    void cachedToken();
    void failedMakeCachesNothing();
    void keyMakesTheProcessUndumpable();
};

void TestAuth::tokenForm() {
    const TestKey key = makeTestKey();
    QVERIFY(JWTService::isUsableP256Key(key.privateKeyPEM));
    const QString token =
        JWTService(u"KEY123"_s, u"issuer-uuid"_s, key.privateKeyPEM).makeToken(std::nullopt, start);

    const auto parts = token.toLatin1().split('.');
    QCOMPARE(parts.size(), 3);
    for (const auto& part : parts) {
        QVERIFY(!part.isEmpty());
        QVERIFY2(!part.contains('=') && !part.contains('+') && !part.contains('/'), part.constData());
    }

    const auto header = QJsonDocument::fromJson(decodePart(parts[0])).object();
    QCOMPARE(header, (QJsonObject{{u"alg"_s, u"ES256"_s}, {u"kid"_s, u"KEY123"_s}, {u"typ"_s, u"JWT"_s}}));

    const QByteArray payloadJson = decodePart(parts[1]);
    const auto payload = QJsonDocument::fromJson(payloadJson).object();
    QCOMPARE(payload.keys(), (QStringList{u"aud"_s, u"exp"_s, u"iat"_s, u"iss"_s}));
    QCOMPARE(payload[u"iss"_s].toString(), u"issuer-uuid"_s);
    QCOMPARE(payload[u"aud"_s].toString(), u"appstoreconnect-v1"_s);
    // Whole seconds, truncated, and written as plain integers.
    QCOMPARE(payload[u"iat"_s].toInteger(), start.toSecsSinceEpoch());
    QCOMPARE(payload[u"exp"_s].toInteger() - payload[u"iat"_s].toInteger(), 1140);
    for (const auto* name : {"iat", "exp"}) {
        const QRegularExpression integer(u"\"%1\":\\d+[,}]"_s.arg(QLatin1StringView(name)));
        QVERIFY2(integer.match(QString::fromUtf8(payloadJson)).hasMatch(), payloadJson.constData());
    }

    QCOMPARE(decodePart(parts[2]).size(), 64);
    QVERIFY(verifyES256(token, key));
    QVERIFY(!verifyES256(token, makeTestKey()));
}

void TestAuth::scopeWhenGiven() {
    const TestKey key = makeTestKey();
    const QString token =
        JWTService(u"K"_s, u"I"_s, key.privateKeyPEM).makeToken(QStringList{u"GET /v1/apps"_s}, start);
    QCOMPARE(jwtPayload(token)[u"scope"_s].toArray(), QJsonArray{u"GET /v1/apps"_s});
}

void TestAuth::rejectsKeys_data() {
    QTest::addColumn<QByteArray>("pem");
    const QByteArray good = makeTestKey().privateKeyPEM;
    QByteArray damaged = good;
    damaged[damaged.indexOf('\n') + 10] = '*';
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << "not a key"_ba;
    QTest::newRow("header only") << "-----BEGIN PRIVATE KEY-----\n-----END PRIVATE KEY-----\n"_ba;
    QTest::newRow("damaged body") << damaged;
    QTest::newRow("truncated") << good.left(good.size() / 2);
    QTest::newRow("public key") << makeTestKey().publicKeyPEM;
    QTest::newRow("RSA") << foreignKeyPEM(EVP_RSA_gen(2048), false);
    QTest::newRow("P-384") << foreignKeyPEM(EVP_EC_gen("P-384"), false);
    QTest::newRow("Ed25519") << foreignKeyPEM(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), false);
    QTest::newRow("SEC1 block") << foreignKeyPEM(EVP_EC_gen("P-256"), true);
}

void TestAuth::rejectsKeys() {
    QFETCH(QByteArray, pem);
    QVERIFY(!JWTService::isUsableP256Key(pem));
    try {
        JWTService(u"K"_s, u"I"_s, pem).makeToken(std::nullopt, start);
        QFAIL("a token was made");
    } catch (const JWTService::Failure& failure) {
        QCOMPARE(failure.error(), JWTService::JWTError::InvalidPrivateKey);
    }
}

void TestAuth::cachedToken_data() {
    QTest::addColumn<double>("later"); // seconds after the first token
    QTest::addColumn<bool>("renewed");
    QTest::newRow("right away") << 0.0 << false;
    QTest::newRow("61 s left") << 1079.0 << false;
    QTest::newRow("60.5 s left") << 1079.5 << false;
    QTest::newRow("60 s left") << 1080.0 << true;
    QTest::newRow("expired") << 1200.0 << true;
}

void TestAuth::cachedToken() {
    QFETCH(double, later);
    QFETCH(bool, renewed);
    AuthenticationService auth(u"K"_s, u"I"_s, makeTestKey().privateKeyPEM);
    const QString first = auth.currentToken(start);
    const QDateTime then = start.addMSecs(qint64(later * 1000));
    const QString second = auth.currentToken(then);
    QCOMPARE(auth.tokensMade(), renewed ? 2 : 1);
    QCOMPARE(second == first, !renewed);
    if (renewed) {
        QCOMPARE(jwtPayload(second)[u"iat"_s].toInteger(), then.toSecsSinceEpoch());
        // The new token is cached from its own time on.
        QCOMPARE(auth.currentToken(then.addSecs(1079)), second);
        QCOMPARE(auth.tokensMade(), 2);
    }
}

void TestAuth::failedMakeCachesNothing() {
    AuthenticationService auth(u"K"_s, u"I"_s, "garbage"_ba);
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY_THROWS_EXCEPTION(JWTService::Failure, auth.currentToken(start));
    }
    QCOMPARE(auth.tokensMade(), 0);
}

// A core dump of a crashing process must not hold the key; the PEM the service got is let go.
void TestAuth::keyMakesTheProcessUndumpable() {
#ifdef Q_OS_LINUX
    QByteArray pem = makeTestKey().privateKeyPEM;
    AuthenticationService auth(u"ABCDE12345"_s, u"issuer"_s, std::move(pem));
    QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    QVERIFY(!auth.currentToken(QDateTime::currentDateTimeUtc()).isEmpty());
#else
    QSKIP("core dumps are switched off on Linux only");
#endif
}

QTEST_GUILESS_MAIN(TestAuth)
#include "tst_auth.moc"
