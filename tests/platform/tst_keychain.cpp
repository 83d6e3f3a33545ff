#include "platform/KeychainError.h"
#include "platform/KeychainSecretStore.h"
#include "support/AwaitTask.h"

#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;
using VarnisTest::awaitTask;

namespace {

// Never the service the application uses, so a developer's real keys stay untouched even when
// this runs outside the private keyring of run-with-keyring.sh.
const QString testService = u"com.tolsenmark.Velmora.apiKeys.test"_s;

// Failures come back as values, so that a test can compare what was raised.
struct Outcome {
    QByteArray data;
    std::optional<KeychainError> error;
    QString unexpected;

    bool ok() const { return !error && unexpected.isEmpty(); }
    QByteArray why() const { return (error ? error->errorDescription() : unexpected).toUtf8(); }
};

QCoro::Task<Outcome> outcomeOf(QCoro::Task<QByteArray> task) {
    // The awaited value goes into a named local first: g++ 12 destroys it twice when it is
    // awaited inside the aggregate initialiser.
    QByteArray data;
    try {
        data = co_await std::move(task);
    } catch (const KeychainError& e) {
        co_return Outcome{{}, e, {}};
    } catch (const std::exception& e) {
        co_return Outcome{{}, std::nullopt, QString::fromUtf8(e.what())};
    }
    co_return Outcome{data, std::nullopt, {}};
}

QCoro::Task<Outcome> outcomeOf(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const KeychainError& e) {
        co_return Outcome{{}, e, {}};
    } catch (const std::exception& e) {
        co_return Outcome{{}, std::nullopt, QString::fromUtf8(e.what())};
    }
    co_return Outcome{};
}

// Account names are upper-case UUIDs in the application; a fresh one per run keeps runs apart.
QString newAccount() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

class TestKeychain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void descriptions_data();
    void descriptions();
    void lifecycle();
    void accountsAreSeparate();
    void cleanup();

private:
    Outcome save(const QString& account, const QByteArray& data) {
        return awaitTask(outcomeOf(m_store.save(account, data)));
    }
    Outcome read(const QString& account) { return awaitTask(outcomeOf(m_store.read(account))); }
    Outcome remove(const QString& account) { return awaitTask(outcomeOf(m_store.remove(account))); }

    KeychainSecretStore m_store{testService};
    QStringList m_used;
};

void TestKeychain::descriptions_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("parts");

    QTest::newRow("unhandled with platform message")
        << KeychainError::unhandled(7, u"Zugriff gesperrt"_s).errorDescription()
        << QStringList{u"Keychain-Fehler (7): Zugriff gesperrt"_s};
    QTest::newRow("unhandled without platform message")
        << KeychainError::unhandled(-25300).errorDescription()
        << QStringList{u"Keychain-Fehler (-25300): unbekannt"_s};
    QTest::newRow("unavailable names the environment account")
        << KeychainError::unavailable(u"Could not connect"_s).errorDescription()
        << QStringList{u"(Could not connect)"_s, u"VARNIS_ISSUER_ID"_s, u"VARNIS_KEY_ID"_s,
                       u"VARNIS_KEY_FILE"_s};
    QTest::newRow("unavailable without platform message")
        << KeychainError::unavailable({}).errorDescription()
        << QStringList{u"(kein Secret Service)"_s, u"VARNIS_ISSUER_ID"_s, u"VARNIS_KEY_ID"_s,
                       u"VARNIS_KEY_FILE"_s};
}

void TestKeychain::descriptions() {
    QFETCH(QString, description);
    QFETCH(QStringList, parts);
    for (const QString& part : parts) {
        QVERIFY2(description.contains(part), qPrintable(description));
    }
}

void TestKeychain::lifecycle() {
    const QString account = newAccount();
    m_used << account;
    // Key files are bytes: a NUL and bytes that are not UTF-8 must survive the round trip.
    const QByteArray first = "-----BEGIN PRIVATE KEY-----\n\0\xff\xfe\n-----END PRIVATE KEY-----\n"_ba;
    const QByteArray second = "kurz"_ba;

    Outcome outcome = save(account, first);
    QVERIFY2(outcome.ok(), outcome.why().constData());
    outcome = read(account);
    QVERIFY2(outcome.ok(), outcome.why().constData());
    QCOMPARE(outcome.data, first);

    // Saving again replaces the value, also with a shorter one.
    QVERIFY(save(account, second).ok());
    outcome = read(account);
    QVERIFY2(outcome.ok(), outcome.why().constData());
    QCOMPARE(outcome.data, second);

    QVERIFY(remove(account).ok());
    outcome = read(account);
    QVERIFY2(outcome.error, outcome.why().constData());
    QCOMPARE(outcome.error->kind(), KeychainError::Kind::NotFound);
    QCOMPARE(outcome.error->errorDescription(), u"Kein Eintrag im Schlüsselbund gefunden."_s);

    outcome = remove(account);
    QVERIFY2(outcome.ok(), outcome.why().constData());
}

void TestKeychain::accountsAreSeparate() {
    const QString kept = newAccount();
    const QString removed = newAccount();
    m_used << kept << removed;

    QVERIFY(save(kept, "eins"_ba).ok());
    QVERIFY(save(removed, "zwei"_ba).ok());
    QVERIFY(remove(removed).ok());

    const Outcome outcome = read(kept);
    QVERIFY2(outcome.ok(), outcome.why().constData());
    QCOMPARE(outcome.data, "eins"_ba);
}

void TestKeychain::cleanup() {
    // A failed check must not leave entries behind when this runs against a real keyring.
    for (const QString& account : std::as_const(m_used)) {
        remove(account);
    }
    m_used.clear();
}

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
