#include "api/AccountSettingsViewModel.h"
#include "api/AccountStore.h"
#include "api/AddAccountViewModel.h"
#include "api/AuditLog.h"
#include "api/ChangeLogViewModel.h"
#include "api/PendingWrite.h"
#include "api/RateLimitGovernor.h"
#include "api/RateLimitStatusViewModel.h"
#include "api/RowListModel.h"
#include "api/TaskCenter.h"
#include "api/TaskListModel.h"
#include "api/WriteConfirmationViewModel.h"
#include "platform/Clock.h"
#include "platform/KeychainError.h"
#include "support/AwaitTask.h"
#include "support/FakeTransport.h"
#include "support/MemorySecretStore.h"
#include "support/TestKeys.h"
#include "support/TestPlatform.h"
#include "workspace/AppState.h"
#include "workspace/MockData.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <time.h>

using namespace Qt::StringLiterals;

namespace {

const QString issuer = u"57246542-96fe-1a63-e053-0824d011072a"_s;
const QString unusableKey = u"Die Datei enthält keinen nutzbaren P-256-Schlüssel. Apple gibt ihn als .p8 mit "
                            u"„BEGIN PRIVATE KEY“ aus."_s;
const QString vendorDigitsOnly = u"Vendor-Nummern bestehen nur aus Ziffern."_s;

struct Fixture : TestPlatform {
    QByteArray pem = makeTestKey().privateKeyPEM;
    std::unique_ptr<AppState> state;

    Fixture() {
        clock->setAutoAdvance(true);
        // 00:30 on the 16th in Berlin, still the 15th in UTC: dates must be shown in local time.
        clock->setNow(QDateTime(QDate(2026, 1, 15), QTime(23, 30), Qt::UTC));
        state = std::make_unique<AppState>(platform(), AppState::Options{settings});
        transport->script("GET", u"/v1/apps"_s, {FakeTransport::Answer::json(200, R"({"data":[]})"_ba)});
    }

    AccountStore& store() const { return state->accountStore(); }

    Account addAccount(QString name, std::optional<QString> vendor = std::nullopt) {
        return VarnisTest::awaitTask(store().addAccount(name, issuer, u"ABCDE12345"_s, pem, vendor));
    }

    QString writeFile(const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            qFatal("test file could not be written");
        }
        return path;
    }
};

QStringList findingsText(const RowListModel* findings) {
    QStringList result;
    for (int row = 0; row < findings->count(); ++row) {
        result.append(findings->value(row, AddAccountViewModel::FindingId).toString() + u':' +
                      findings->value(row, AddAccountViewModel::Severity).toString());
    }
    return result;
}

QVariant role(const QAbstractItemModel& model, int row, const QByteArray& name) {
    return model.data(model.index(row, 0), model.roleNames().key(name));
}

} // namespace

class TestViewModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void findingsFollowEdits();
    void loadPrivateKey_data();
    void loadPrivateKey();
    void keyFilePath();
    void testConnection_data();
    void testConnection();
    void save_data();
    void save();
    void capabilityCard();
    void lateProbeAnswerStaysWithItsAccount();
    void editingCurrentAccount();
    void vendorNumber_data();
    void vendorNumber();
    void removal_data();
    void removal();
    void rateLimit_data();
    void rateLimit();
    void changeLog();
    void taskList();
    void writeConfirmation_data();
    void writeConfirmation();
    void confirmedWriteOutlivesSheet();
};

void TestViewModels::initTestCase() {
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

// The findings follow every edit in place; a warning leaves the form valid, a blocking one does not.
void TestViewModels::findingsFollowEdits() {
    Fixture f;
    AddAccountViewModel vm(f.store(), f.platform());
    QAbstractItemModelTester tester(vm.findings(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(vm.findings(), &QAbstractItemModel::modelReset);
    vm.setName(u"Team"_s);
    vm.setKeyID(u"abc"_s);
    QCOMPARE(findingsText(vm.findings()), QStringList{u"keyID.format:blocking"_s});
    QCOMPARE(vm.findings()->value(0, AddAccountViewModel::Message).toString(),
             u"Die Key-ID besteht bei Apple aus zehn Zeichen (Großbuchstaben und Ziffern)."_s);
    vm.setKeyID(u"ABCDE12345"_s);
    vm.setIssuerID(u"57246542"_s);
    QCOMPARE(findingsText(vm.findings()), QStringList{u"issuerID.format:blocking"_s});
    vm.setIssuerID(issuer);
    QCOMPARE(vm.findings()->count(), 0);
    QVERIFY(!vm.isValid()); // no key yet
    vm.loadPrivateKey(f.writeFile(u"AuthKey_ZZZZZ99999.p8"_s, f.pem));
    QCOMPARE(findingsText(vm.findings()), QStringList{u"keyID.mismatch:warning"_s});
    QVERIFY(vm.isValid());
    vm.setKeyID(u"abcde12345"_s);
    QVERIFY(!vm.isValid());
    vm.setKeyID(QString());
    QCOMPARE(vm.findings()->count(), 0);
    QVERIFY(!vm.isValid());
    QCOMPARE(resets.count(), 0);
}

void TestViewModels::loadPrivateKey_data() {
    QTest::addColumn<QString>("fileName");
    // "KEY" a usable key, "DIR" a folder, empty for no file at all; anything else is the content.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("asFileUrl");
    QTest::addColumn<QString>("typedKeyID");
    QTest::addColumn<QString>("expectedError");
    QTest::addColumn<QString>("expectedFile");
    QTest::addColumn<QString>("expectedKeyID");

    const QString apple = u"AuthKey_ABCDE12345.p8"_s;
    const QString unreadable = u"Datei konnte nicht gelesen werden: "_s;
    QTest::newRow("file url fills the key id")
        << apple << "KEY"_ba << true << QString() << QString() << apple << u"ABCDE12345"_s;
    QTest::newRow("typed key id stays")
        << apple << "KEY"_ba << false << u"ZZZZZ99999"_s << QString() << apple << u"ZZZZZ99999"_s;
    QTest::newRow("name without key id") << u"AuthKey_abc.p8"_s << "KEY"_ba << false << QString() << QString()
                                         << u"AuthKey_abc.p8"_s << QString();
    QTest::newRow("not a key keeps the old one") << apple << "-----BEGIN PRIVATE KEY-----\nAAAA\n"_ba << true
                                                 << QString() << unusableKey << u"old.p8"_s << QString();
    QTest::newRow("missing file") << apple << QByteArray() << false << QString()
                                  << unreadable + u"Die Datei existiert nicht."_s << u"old.p8"_s << QString();
    QTest::newRow("folder") << apple << "DIR"_ba << false << QString()
                            << unreadable + u"Das ist ein Ordner, keine Datei."_s << u"old.p8"_s << QString();
    QTest::newRow("not UTF-8") << apple << "\xff\xfe\x00k"_ba << false << QString()
                               << unreadable + u"Der Inhalt ist kein UTF-8-Text."_s << u"old.p8"_s
                               << QString();
}

void TestViewModels::loadPrivateKey() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, asFileUrl);
    QFETCH(QString, typedKeyID);
    QFETCH(QString, expectedError);
    QFETCH(QString, expectedFile);
    QFETCH(QString, expectedKeyID);

    Fixture f;
    AddAccountViewModel vm(f.store(), f.platform());
    vm.loadPrivateKey(f.writeFile(u"old.p8"_s, f.pem));
    QCOMPARE(vm.privateKeyFilename(), u"old.p8"_s);
    vm.setKeyID(typedKeyID);

    QString path = f.dir.filePath(u"pick/"_s + fileName);
    QDir().mkpath(f.dir.filePath(u"pick"_s));
    if (content == "DIR") {
        QDir().mkpath(path);
    } else if (!content.isNull()) {
        f.writeFile(u"pick/"_s + fileName, content == "KEY" ? makeTestKey().privateKeyPEM : content);
    }
    vm.loadPrivateKey(asFileUrl ? QUrl::fromLocalFile(path).toString() : path);

    QCOMPARE(vm.errorMessage(), expectedError);
    QCOMPARE(vm.privateKeyFilename(), expectedFile);
    QCOMPARE(vm.keyID(), expectedKeyID);
    QVERIFY(vm.hasPrivateKey());
    // The field keeps what was chosen or typed, right or wrong, and the dialog starts next to it.
    QCOMPARE(vm.keyFilePath(), path);
    QCOMPARE(vm.keyFileFolder(), QUrl::fromLocalFile(content == "DIR" ? path : f.dir.filePath(u"pick"_s)));
    // Whatever went wrong with the new file, the key the form holds is still a usable one.
    QVERIFY(!findingsText(vm.findings()).contains(u"key.unusable:blocking"_s));
}

void TestViewModels::keyFilePath() {
    Fixture f;
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", f.dir.path().toUtf8());
    AddAccountViewModel vm(f.store(), f.platform());
    // Without a key yet the dialog starts where Apple's download lands, or at home without one.
    QCOMPARE(vm.keyFileFolder(), QUrl::fromLocalFile(f.dir.path()));
    QDir().mkpath(f.dir.filePath(u"Downloads"_s));
    QCOMPARE(vm.keyFileFolder(), QUrl::fromLocalFile(f.dir.filePath(u"Downloads"_s)));
    qputenv("HOME", home);

    // Typed paths of every kind are the window test's; here: the same path twice is read once.
    const QString path = f.writeFile(u"AuthKey_ABCDE12345.p8"_s, f.pem);
    QSignalSpy keyChanged(&vm, &AddAccountViewModel::keyFilePathChanged);
    vm.loadPrivateKey(path);
    QCOMPARE(keyChanged.count(), 1);

    // Leaving the field hands the same path over again; the file is not read a second time.
    f.writeFile(u"AuthKey_ABCDE12345.p8"_s, "no longer a key");
    vm.loadPrivateKey(path);
    QCOMPARE(vm.errorMessage(), QString());
    QCOMPARE(keyChanged.count(), 1);

    // An empty field is no request to read anything.
    vm.loadPrivateKey(QString());
    QCOMPARE(vm.errorMessage(), QString());
    QVERIFY(vm.hasPrivateKey());
}

void TestViewModels::testConnection_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("late"); // the key id changes while the answer is on its way
    QTest::newRow("accepted") << 200 << false;
    QTest::newRow("refused") << 401 << false;
    QTest::newRow("late success") << 200 << true;
    QTest::newRow("late refusal") << 401 << true;
}

void TestViewModels::testConnection() {
    QFETCH(int, status);
    QFETCH(bool, late);

    Fixture f;
    f.transport->script(
        "GET", u"/v1/apps"_s,
        {FakeTransport::Answer::json(status, status == 200 ? R"({"data":[]})"_ba : R"({"errors":[]})"_ba,
                                     {{"X-Rate-Limit", "user-hour-lim:3600;user-hour-rem:3599;"}})});
    AddAccountViewModel vm(f.store(), f.platform());
    vm.setName(u"Neu"_s);
    vm.setIssuerID(issuer);
    vm.loadPrivateKey(f.writeFile(u"AuthKey_ABCDE12345.p8"_s, f.pem));
    QVERIFY(vm.isValid());
    QVERIFY(vm.canTest());

    f.transport->holdReplies(late);
    auto pending = vm.testConnectionAsync();
    if (late) {
        QVERIFY(vm.isTesting());
        QVERIFY(!vm.canSave());
        QTRY_COMPARE(f.transport->heldCount(), 1);
        // Another key id: the answer on its way says nothing about it.
        vm.setKeyID(u"FGHIJ67890"_s);
        QVERIFY(!vm.isTesting());
        QVERIFY(vm.canTest());
        f.transport->releaseHeld();
    }
    VarnisTest::awaitTask(std::move(pending));
    const bool succeeds = status == 200 && !late;
    QCOMPARE(vm.testSucceeded(), succeeds);
    QCOMPARE(vm.errorMessage().isEmpty(), succeeds || late);
    if (late) {
        QCOMPARE(vm.testResultText(), QString());
    }
    QVERIFY(!vm.isTesting());

    const auto requests = f.transport->requestsTo("GET", u"/v1/apps"_s);
    QVERIFY(!requests.isEmpty());
    QCOMPARE(QUrlQuery(requests.first().url).queryItemValue(u"limit"_s), u"1"_s);
    // A key that is not an account yet leaves no trace in the shared objects.
    QVERIFY(f.store().auditLog()->entries().isEmpty());
    QVERIFY(!f.store().rateLimitGovernor()->updatedAt());
    QVERIFY(f.store().accounts().isEmpty());
    VARNIS_VERIFY_CONTRACT(*f.transport);
}

void TestViewModels::save_data() {
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<bool>("keychainRefuses");
    QTest::addColumn<QString>("expectedError");
    QTest::addColumn<QVariant>("expectedVendor");

    QTest::newRow("no vendor number") << QString() << false << QString() << QVariant();
    QTest::newRow("vendor number trimmed") << u" 123456 "_s << false << QString() << QVariant(u"123456"_s);
    QTest::newRow("vendor number with a letter") << u"12345a"_s << false << vendorDigitsOnly << QVariant();
    QTest::newRow("keychain refuses")
        << QString() << true << KeychainError::unauthorized().errorDescription() << QVariant();
}

void TestViewModels::save() {
    QFETCH(QString, vendor);
    QFETCH(bool, keychainRefuses);
    QFETCH(QString, expectedError);
    QFETCH(QVariant, expectedVendor);

    Fixture f;
    const Account existing = f.addAccount(u"Alt"_s);
    AddAccountViewModel vm(f.store(), f.platform());
    QSignalSpy saved(&vm, &AddAccountViewModel::saved);
    vm.setName(u"  Neu "_s);
    vm.setIssuerID(issuer);
    vm.setVendorNumber(vendor);
    vm.loadPrivateKey(f.writeFile(u"AuthKey_ZZZZZ99999.p8"_s, f.pem));
    if (keychainRefuses) {
        f.secrets->failWith(KeychainError::unauthorized());
    }

    VarnisTest::awaitTask(vm.saveAsync());
    QCOMPARE(vm.errorMessage(), expectedError);
    QVERIFY(!vm.isSaving());
    if (!expectedError.isEmpty()) {
        QCOMPARE(saved.count(), 0);
        QCOMPARE(f.store().accounts().size(), 1);
        QCOMPARE(f.store().selectedAccountID(), std::optional<QUuid>(existing.id));
        QCOMPARE(vm.name(), u"  Neu "_s);
        return;
    }
    QCOMPARE(saved.count(), 1);
    QCOMPARE(f.store().accounts().size(), 2);
    const Account added = f.store().accounts().last();
    QCOMPARE(f.store().selectedAccountID(), std::optional<QUuid>(added.id));
    QCOMPARE(added.name, u"Neu"_s);
    QCOMPARE(added.keyID, u"ZZZZZ99999"_s);
    QCOMPARE(added.vendorNumber,
             expectedVendor.isValid() ? std::optional<QString>(expectedVendor.toString()) : std::nullopt);
    QCOMPARE(f.secrets->contents().value(added.idText()), f.pem);
    // The form lets go of the key once it is stored.
    QVERIFY(!vm.hasPrivateKey());
    QCOMPARE(vm.name(), QString());
}

void TestViewModels::capabilityCard() {
    Fixture f;
    f.addAccount(u"Team"_s);
    AccountSettingsViewModel vm(*f.state);
    QAbstractItemModelTester tester(vm.accounts(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester capabilityTester(vm.capabilities(),
                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(vm.capabilities()->rowCount(), 0);

    f.transport->script("GET", u"/v1/apps"_s,
                        {FakeTransport::Answer::json(200, R"({"data":[{"type":"apps","id":"app-7"}]})"_ba)});
    f.transport->script("GET", u"/v1/users"_s, {FakeTransport::Answer::json(403, R"({"errors":[]})"_ba)});
    f.transport->script("GET", u"/v1/apps/app-7/analyticsReportRequests"_s,
                        {FakeTransport::Answer::json(200, R"({"data":[]})"_ba)});
    QSignalSpy changed(&vm, &AccountSettingsViewModel::capabilityHeadlineChanged);
    VarnisTest::awaitTask(vm.probeAsync());

    QVERIFY(!vm.isProbing());
    QVERIFY(changed.count() > 0);
    QCOMPARE(vm.capabilityHeadline(), u"Gemessen am 16.01.2026 durch je einen Testaufruf. Apple gibt die "
                                      u"Rolle eines Schlüssels nicht heraus "
                                      u"– das hier ist eine Messung, keine Auskunft."_s);
    QStringList rows;
    for (int row = 0; row < vm.capabilities()->rowCount(); ++row) {
        rows.append(role(*vm.capabilities(), row, "accessibleName").toString());
    }
    QCOMPARE(rows, (QStringList{u"Apps lesen: verfügbar"_s, u"Team und Zugriffe: nicht verfügbar"_s,
                                u"Analytics-Reports: verfügbar"_s, u"Verkaufsberichte: nicht verfügbar"_s}));
    QCOMPARE(vm.statusMessage(), u"Zugriffe von „Team“ gemessen am 16.01.2026, 00:30."_s);
    QVERIFY(f.transport->requestsTo("GET", u"/v1/salesReports"_s).isEmpty());
}

void TestViewModels::lateProbeAnswerStaysWithItsAccount() {
    Fixture f;
    f.transport->script("GET", u"/v1/users"_s, {FakeTransport::Answer::json(200, R"({"data":[]})"_ba)});
    const Account first = f.addAccount(u"Erster"_s);
    const Account second = f.addAccount(u"Zweiter"_s);
    AccountSettingsViewModel vm(*f.state);
    QAbstractItemModelTester tester(vm.accounts(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester capabilityTester(vm.capabilities(),
                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(vm.currentName(), u"Zweiter"_s);

    // Whatever the window loaded on its own has been answered; from now on the server waits.
    f.transport->holdReplies(true);
    f.transport->clearRequests();
    vm.probe();
    QVERIFY(vm.isProbing());
    QTRY_COMPARE(f.transport->heldCount(), 1);
    QCOMPARE(f.transport->requests().first().url.path(), u"/v1/apps"_s);

    vm.setCurrentIndex(0);
    QCOMPARE(vm.currentName(), u"Erster"_s);
    QVERIFY(!vm.isProbing());

    f.transport->holdReplies(false);
    f.transport->releaseHeld();
    QTRY_VERIFY(f.store().account(second.id)->capabilities.has_value());
    // The measurement belongs to the key that was measured, and the page of the other account
    // shows nothing of it.
    QVERIFY(f.store().account(second.id)->capabilities->canReadApps);
    QVERIFY(!f.store().account(first.id)->capabilities.has_value());
    QCOMPARE(vm.currentName(), u"Erster"_s);
    QVERIFY(!vm.isProbing());
    QCOMPARE(vm.statusMessage(), QString());
    QCOMPARE(vm.errorMessage(), QString());
    QCOMPARE(vm.capabilities()->rowCount(), 0);

    // Back on the measured account, its card shows what was measured.
    vm.setCurrentIndex(1);
    QCOMPARE(vm.capabilities()->rowCount(), 4);
    QCOMPARE(role(*vm.capabilities(), 0, "mark").toString(), u"✓"_s);
}

void TestViewModels::editingCurrentAccount() {
    Fixture f;
    const Account first = f.addAccount(u"Erster"_s);
    const Account second = f.addAccount(u"Zweiter"_s);
    AccountSettingsViewModel vm(*f.state);
    QAbstractItemModelTester tester(vm.accounts(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The account added last is selected, and the page starts on it.
    QCOMPARE(vm.currentIndex(), 1);
    QCOMPARE(vm.selectedRow(), 1);

    vm.setCurrentIndex(0);
    QCOMPARE(vm.currentName(), u"Erster"_s);
    QCOMPARE(vm.removalExplanation(),
             u"„Erster“ und der zugehörige Private Key werden aus dem Schlüsselbund gelöscht."_s);
    vm.setReadOnly(true);
    QVERIFY(f.store().account(first.id)->isReadOnly);
    QVERIFY(role(*vm.accounts(), 0, "isReadOnly").toBool());
    QVERIFY(!f.store().account(second.id)->isReadOnly);

    QSignalSpy reset(vm.accounts(), &QAbstractItemModel::modelReset);
    vm.selectForWork(0);
    QCOMPARE(f.store().selectedAccountID(), std::optional<QUuid>(first.id));
    QCOMPARE(vm.selectedRow(), 0);
    QVERIFY(role(*vm.accounts(), 0, "isSelected").toBool());
    QVERIFY(!role(*vm.accounts(), 1, "isSelected").toBool());
    QCOMPARE(reset.count(), 0);
    QCOMPARE(f.state->writeBlockedReason(), std::optional<QString>(WriteGate::readOnlyMessage()));
}

void TestViewModels::vendorNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("padded") << u" 123456\n"_s << QString() << QVariant(u"123456"_s);
    QTest::newRow("blank removes it") << u"  "_s << QString() << QVariant();
    QTest::newRow("letter") << u"12345a"_s << vendorDigitsOnly << QVariant(u"999999"_s);
    QTest::newRow("digits of another script") << u"١٢٣٤٥٦"_s << vendorDigitsOnly << QVariant(u"999999"_s);
}

void TestViewModels::vendorNumber() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QVariant, stored);

    Fixture f;
    const Account account = f.addAccount(u"Team"_s, u"999999"_s);
    AddAccountViewModel form(f.store(), f.platform());
    form.setVendorNumber(text);
    QCOMPARE(form.vendorNumberMessage(), message);

    AccountSettingsViewModel vm(*f.state);
    QAbstractItemModelTester tester(vm.accounts(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(vm.vendorNumber(), u"999999"_s);
    vm.setVendorNumber(text);
    QCOMPARE(vm.vendorNumberMessage(), message);
    vm.saveVendorNumber();
    QCOMPARE(vm.errorMessage(), message);
    const auto expected = stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
    QCOMPARE(f.store().account(account.id)->vendorNumber, expected);
    QCOMPARE(role(*vm.accounts(), 0, "vendorNumber").toString(), expected.value_or(QString()));
}

void TestViewModels::removal_data() {
    QTest::addColumn<int>("accounts");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<bool>("offersOnboarding");

    QTest::newRow("last account, demo off") << 1 << false << true;
    QTest::newRow("last account, demo on") << 1 << true << false;
    QTest::newRow("selected one of two") << 2 << false << false;
}

void TestViewModels::removal() {
    QFETCH(int, accounts);
    QFETCH(bool, demo);
    QFETCH(bool, offersOnboarding);

    Fixture f;
    f.state->setDemoModeEnabled(demo);
    const Account other = f.addAccount(u"Bleibt"_s);
    const Account removed = accounts == 2 ? f.addAccount(u"Geht"_s) : other;
    AccountSettingsViewModel vm(*f.state);
    QAbstractItemModelTester tester(vm.accounts(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy last(&vm, &AccountSettingsViewModel::lastAccountRemoved);
    QCOMPARE(vm.currentName(), removed.name);

    QSignalSpy reset(vm.accounts(), &QAbstractItemModel::modelReset);
    VarnisTest::awaitTask(vm.removeCurrentAsync());
    QCOMPARE(reset.count(), 0);
    QCOMPARE(vm.errorMessage(), QString());
    QVERIFY(!f.secrets->contents().contains(removed.idText()));
    QCOMPARE(last.count(), offersOnboarding ? 1 : 0);
    if (accounts == 2) {
        QCOMPARE(f.store().selectedAccountID(), std::optional<QUuid>(other.id));
        QCOMPARE(vm.currentName(), other.name);
        QCOMPARE(vm.accounts()->rowCount(), 1);
    } else {
        QVERIFY(!f.state->hasAccount());
        QVERIFY(!vm.hasCurrent());
        QCOMPARE(f.state->isDemoActive(), demo);
        if (demo) {
            QCOMPARE(f.state->apps(), MockData::apps());
        }
    }
}

void TestViewModels::rateLimit_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<double>("secondsLater");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("updatedAt");

    const QString both = u"user-hour-lim:3600;user-hour-rem:540;"_s;
    QTest::newRow("before any answer") << QString() << 0.0 << QString() << 0.0 << QString();
    QTest::newRow("limit only") << u"user-hour-lim:3600"_s << 0.0 << QString() << 0.0 << QString();
    QTest::newRow("both figures") << both << 0.0 << u"540 von 3600 Anfragen übrig"_s << 0.15
                                  << u"Stand: 00:30"_s;
    QTest::newRow("a day later") << both << 86400.0 << u"540 von 3600 Anfragen übrig"_s << 0.15
                                 << u"Stand: 16.01., 00:30"_s;
}

void TestViewModels::rateLimit() {
    QFETCH(QString, header);
    QFETCH(double, secondsLater);
    QFETCH(QString, remaining);
    QFETCH(double, fraction);
    QFETCH(QString, updatedAt);

    Fixture f;
    RateLimitGovernor governor(f.clock);
    RateLimitStatusViewModel vm(governor, f.clock);
    QSignalSpy changed(&vm, &RateLimitStatusViewModel::remainingTextChanged);
    if (!header.isNull()) {
        governor.update(header);
        QCOMPARE(changed.count(), 1);
    }
    f.clock->advance(secondsLater);
    QCOMPARE(vm.hasData(), !remaining.isEmpty());
    QCOMPARE(vm.remainingText(), remaining);
    QCOMPARE(vm.fraction(), fraction);
    QCOMPARE(vm.updatedAtText(), updatedAt);
}

void TestViewModels::changeLog() {
    QTemporaryDir dir;
    const QString logFile = dir.filePath(u"log/aenderungsprotokoll.json"_s);
    auto log = std::make_shared<AuditLog>(logFile);
    const QDateTime noon(QDate(2026, 11, 22), QTime(13, 5), Qt::UTC);
    log->record({QUuid::createUuid(), noon, u"POST"_s, u"/v1/betaGroups"_s, 201, u"REQ-1"_s, u"Team"_s, {}});
    log->record(
        {QUuid::createUuid(), noon.addSecs(60), u"PATCH"_s, u"/v1/apps/1"_s, 422, {}, {}, u"HTTP 422"_s});
    log->record({QUuid::createUuid(), noon.addSecs(120), u"DELETE"_s, u"/v1/users/9"_s, {}, {}, {}, {}});

    ChangeLogViewModel vm(log);
    QAbstractItemModelTester tester(vm.entries(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    vm.refresh();
    QVERIFY(!vm.isEmpty());
    QStringList rows;
    for (int row = 0; row < vm.entries()->rowCount(); ++row) {
        QStringList cells;
        for (const QByteArray& name : {"dateText"_ba, "method"_ba, "statusText"_ba, "requestIDText"_ba,
                                       "accountName"_ba, "errorMessage"_ba, "symbol"_ba}) {
            cells.append(role(*vm.entries(), row, name).toString());
        }
        rows.append(cells.join(u'|'));
    }
    // Newest first, in Berlin time.
    QCOMPARE(rows, (QStringList{
                       u"22.11.2026, 14:07|DELETE|–||||exclamationmark.circle"_s,
                       u"22.11.2026, 14:06|PATCH|422|||HTTP 422|exclamationmark.circle"_s,
                       u"22.11.2026, 14:05|POST|201|Request-ID REQ-1|Team||checkmark.circle"_s,
                   }));

    // A refresh after another write adds its row at the top and leaves the others alone.
    QSignalSpy reset(vm.entries(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(vm.entries(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(vm.entries(), &QAbstractItemModel::dataChanged);
    log->record(
        {QUuid::createUuid(), noon.addSecs(180), u"PATCH"_s, u"/v1/apps/2"_s, 200, u"REQ-4"_s, {}, {}});
    vm.refresh();
    vm.refresh();
    QCOMPARE(vm.entries()->rowCount(), 4);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(role(*vm.entries(), 0, "summary").toString(), u"22.11.2026, 14:08 · 200 · Request-ID REQ-4"_s);
    QCOMPARE(role(*vm.entries(), 0, "requestLine").toString(), u"PATCH /v1/apps/2"_s);

    const QString target = dir.filePath(vm.proposedFileName());
    QVERIFY(vm.exportTo(QUrl::fromLocalFile(target).toString()));
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), log->exportText().toUtf8());
    QCOMPARE(vm.message(), u"Gesichert als „velmora-aenderungsprotokoll.tsv“."_s);

    // A folder that cannot exist, because a file has its name.
    QVERIFY(!vm.exportTo(logFile + u"/export.tsv"_s));
    QVERIFY(vm.message().startsWith(u"Das Protokoll konnte nicht gesichert werden."_s));

    QSignalSpy emptied(&vm, &ChangeLogViewModel::entriesChanged);
    vm.clear();
    QCOMPARE(emptied.count(), 1);
    QVERIFY(vm.isEmpty());
    QCOMPARE(vm.entries()->rowCount(), 0);
    QCOMPARE(AuditLog(logFile).entries(), QList<AuditLog::Entry>());
}

void TestViewModels::taskList() {
    TaskCenter center;
    TaskListModel model(center);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy hasTasks(&model, &TaskListModel::hasTasksChanged);

    BackgroundTask plain;
    plain.title = u"Export"_s;
    BackgroundTask bulk;
    bulk.title = u"Builds zuweisen"_s;
    bulk.detail = u"3 von 10"_s;
    bulk.progress = 0.3;
    bulk.isCancellable = true;
    int cancelled = 0;
    center.start(plain);
    center.start(bulk, [&cancelled] { ++cancelled; });
    QCOMPARE(model.count(), 2);
    QCOMPARE(inserted.count(), 2);
    // Only the first task and the last one's end move the panel in and out.
    QCOMPARE(hasTasks.count(), 1);
    QCOMPARE(role(model, 0, "accessibilityLabel").toString(), u"Export"_s);
    QCOMPARE(role(model, 1, "accessibilityLabel").toString(), u"Builds zuweisen, 3 von 10"_s);
    QCOMPARE(role(model, 1, "taskId").toString(), bulk.id.toString(QUuid::WithoutBraces));

    // A tick repaints its row only, and a missing detail keeps the old one.
    center.update(bulk.id, 0.5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(role(model, 1, "progress").toDouble(), 0.5);
    QCOMPARE(role(model, 1, "detail").toString(), u"3 von 10"_s);
    center.update(bulk.id, std::nullopt);
    QVERIFY(!role(model, 1, "hasProgress").toBool());
    center.update(bulk.id, 0.7, u"7 von 10"_s);
    QCOMPARE(role(model, 1, "detail").toString(), u"7 von 10"_s);

    model.cancel(role(model, 1, "taskId").toString());
    QCOMPARE(cancelled, 1);
    QCOMPARE(model.count(), 1);
    QCOMPARE(hasTasks.count(), 1);
    center.finish(plain.id);
    QVERIFY(!model.hasTasks());
    QCOMPARE(hasTasks.count(), 2);
    QCOMPARE(removed.count(), 2);
    QCOMPARE(reset.count(), 0);
}

void TestViewModels::writeConfirmation_data() {
    QTest::addColumn<bool>("destructive");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("notice");

    QTest::newRow("destructive, cancelled")
        << true << false << u"exclamationmark.triangle.fill"_s << u"Lässt sich nicht rückgängig machen"_s;
    QTest::newRow("destructive, confirmed")
        << true << true << u"exclamationmark.triangle.fill"_s << u"Lässt sich nicht rückgängig machen"_s;
    QTest::newRow("plain, confirmed") << false << true << u"arrow.up.circle"_s << QString();
}

void TestViewModels::writeConfirmation() {
    QFETCH(bool, destructive);
    QFETCH(bool, confirm);
    QFETCH(QString, icon);
    QFETCH(QString, notice);

    int performed = 0;
    PendingWrite write;
    write.title = u"Einladung zurückziehen"_s;
    write.confirmLabel = u"Zurückziehen"_s;
    write.isDestructive = destructive;
    write.changes = {*WriteGate::changeIfDifferent(u"Einladung"_s, u"a@example.com"_s, u"zurückgezogen"_s),
                     *WriteGate::changeIfDifferent(u"Gruppe"_s, std::nullopt, u"Beta"_s)};
    write.perform = [&performed]() -> QCoro::Task<> {
        ++performed;
        co_return;
    };

    WriteConfirmationViewModel vm;
    QSignalSpy confirmed(&vm, &WriteConfirmationViewModel::confirmed);
    vm.present(write);
    QVERIFY(vm.isPresented());
    QCOMPARE(vm.iconName(), icon);
    QCOMPARE(vm.destructiveNotice(), notice);
    QAbstractItemModelTester tester(vm.changes(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList spoken;
    for (int row = 0; row < vm.changes()->count(); ++row) {
        spoken.append(vm.changes()->value(row, WriteConfirmationViewModel::SpokenLabel).toString());
    }
    QCOMPARE(spoken, (QStringList{u"Einladung: von a@example.com auf zurückgezogen"_s, u"Gruppe: Beta"_s}));
    QCOMPARE(vm.changes()->value(1, WriteConfirmationViewModel::HasBefore).toBool(), false);

    if (confirm) {
        VarnisTest::awaitTask(vm.confirmAsync());
        VarnisTest::awaitTask(vm.confirmAsync());
    } else {
        vm.cancel();
    }
    QVERIFY(!vm.isPresented());
    QCOMPARE(vm.changes()->count(), 0);
    QCOMPARE(performed, confirm ? 1 : 0);
    QCOMPARE(confirmed.count(), confirm ? 1 : 0);
}

void TestViewModels::confirmedWriteOutlivesSheet() {
    auto clock = std::make_shared<ManualClock>();
    int finished = 0;
    PendingWrite write;
    write.title = u"Gruppe anlegen"_s;
    write.perform = [clock, &finished]() -> QCoro::Task<> {
        auto held = clock;
        co_await held->sleep(1);
        ++finished;
    };
    auto* vm = new WriteConfirmationViewModel;
    vm->present(write);
    vm->confirm();
    delete vm;
    QCOMPARE(finished, 0);
    clock->advance(1);
    QCOMPARE(finished, 1);
}

QTEST_GUILESS_MAIN(TestViewModels)
#include "tst_viewmodels.moc"
