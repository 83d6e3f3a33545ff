#include "api/AccountStore.h"
#include "cli/CommandLine.h"
#include "support/AwaitTask.h"
#include "support/RunCommandLine.h"
#include "support/TestKeys.h"
#include "support/TestPlatform.h"
#include "support/TestServer.h"
#include "workspace/AppState.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

const QString issuer = u"57246542-96fe-1a63-e053-0824d011072a"_s;

QString writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("test file could not be written");
    }
    return path;
}

// The command line in process, on virtual time, with scripted answers and keys in memory.
struct InProcess {
    TestPlatform test;
    AppState state{test.platform(), AppState::Options{test.settings}};
    QString out;
    QString err;

    int run(const QStringList& arguments) { return runCommandLine(state, arguments, out, err); }

    // An account for this run only, as one from the environment would be.
    void useAccount(const QByteArray& pem) {
        Account account;
        account.id = QUuid::createUuid();
        account.name = u"Umgebung"_s;
        account.issuerID = issuer;
        account.keyID = u"ABCDE12345"_s;
        state.accountStore().useEphemeralAccount(account, pem);
    }

    // An account for this run, and Apple's side of TestFlight and store texts for two apps:
    // "Nordlicht" with groups, testers, build 42 and an editable version, "Polar" with nothing
    // editable.
    void scriptTestFlight(const QByteArray& pem) {
        useAccount(pem);
        FakeTransport& apple = *test.transport;
        using Answer = FakeTransport::Answer;
        apple.script("GET", u"/v1/apps"_s, {Answer::json(200, R"({"data":[
            {"type":"apps","id":"7","attributes":{"name":"Nordlicht"}},
            {"type":"apps","id":"8","attributes":{"name":"Polar"}}]})"_ba)});
        apple.script("GET", u"/v1/apps/7/betaGroups"_s, {Answer::json(200, R"({"data":[
            {"type":"betaGroups","id":"g-team","attributes":{"name":"Team","isInternalGroup":true}},
            {"type":"betaGroups","id":"g-ext","attributes":{"name":"Extern","isInternalGroup":false,
             "publicLinkEnabled":true,"publicLink":"https://testflight.apple.com/join/abc"}}]})"_ba)});
        apple.script("GET", u"/v1/betaGroups/g-ext/betaTesters"_s, {Answer::json(200, R"({"data":[
            {"type":"betaTesters","id":"t1","attributes":{"email":"anna@example.com","firstName":"Anna",
             "inviteType":"EMAIL","state":"INSTALLED"}}]})"_ba)});
        apple.script("POST", u"/v1/betaTesters"_s,
                     {Answer::json(201, R"({"data":{"type":"betaTesters","id":"t9","attributes":{}}})"_ba)});
        apple.script("GET", u"/v1/apps/7/builds"_s, {Answer::json(200, R"({"data":[
            {"type":"builds","id":"b42","attributes":{"version":"42"}}]})"_ba)});
        apple.script("GET", u"/v1/builds/b42/betaBuildLocalizations"_s, {Answer::json(200, R"({"data":[
            {"type":"betaBuildLocalizations","id":"bl-de","attributes":{"locale":"de-DE","whatsNew":"Alt"}}]})"_ba)});
        apple.script("PATCH", u"/v1/betaBuildLocalizations/bl-de"_s, {Answer::json(200, R"({"data":
            {"type":"betaBuildLocalizations","id":"bl-de","attributes":{"locale":"de-DE","whatsNew":"Neu"}}})"_ba)});
        for (const auto& [app, versionState] :
             {std::pair{u"7"_s, "PREPARE_FOR_SUBMISSION"}, std::pair{u"8"_s, "READY_FOR_SALE"}}) {
            apple.script(
                "GET", u"/v1/apps/%1/appStoreVersions"_s.arg(app),
                {Answer::json(200, R"({"data":[{"type":"appStoreVersions","id":"v)"_ba + app.toUtf8() +
                                       R"(","attributes":{"versionString":"2.0","appStoreState":")"_ba +
                                       versionState + R"("}}]})"_ba)});
        }
        apple.script("GET", u"/v1/apps/7/appInfos"_s,
                     {Answer::json(200, R"({"data":[{"type":"appInfos","id":"i7"}]})"_ba)});
        apple.script("GET", u"/v1/appInfos/i7/appInfoLocalizations"_s, {Answer::json(200, R"({"data":[
            {"type":"appInfoLocalizations","id":"ai-de","attributes":{"locale":"de-DE","name":"Nordlicht"}}]})"_ba)});
        apple.script("GET", u"/v1/appStoreVersions/v7/appStoreVersionLocalizations"_s,
                     {Answer::json(200, R"({"data":[
            {"type":"appStoreVersionLocalizations","id":"vl-de","attributes":{"locale":"de-DE","whatsNew":"Alt"}}]})"_ba)});
        apple.script("PATCH", u"/v1/appStoreVersionLocalizations/vl-de"_s, {Answer::json(200, R"({"data":
            {"type":"appStoreVersionLocalizations","id":"vl-de","attributes":{"locale":"de-DE","whatsNew":"Neu"}}})"_ba)});
    }

    int writes() const {
        int count = 0;
        for (const auto& request : test.transport->requests()) {
            count += request.method != "GET" ? 1 : 0;
        }
        return count;
    }
};

// Two testers and a line without an address.
QString testerFile(const QTemporaryDir& dir) {
    return writeFile(dir.filePath(u"tester.csv"_s),
                     "anna@example.com;Anna;Muster\r\nkeine Adresse\r\nben@example.com\r\n");
}

} // namespace

// The command line as a build machine runs it: a real process, an account from the
// environment, a real server on the loopback interface.
class CliTest : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<TestServer> m_server;
    TestKey m_key = makeTestKey();
    QString m_keyFile;

    QProcessEnvironment environment(bool withAccount) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, m_home->path());
        env.insert(u"XDG_DATA_HOME"_s, m_home->filePath(u"data"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, m_home->filePath(u"config"_s));
        env.insert(u"VARNIS_API_ROOT"_s, m_server->baseUrl().toString());
        // No keyring for these runs: whatever needs one must say so, not hang.
        env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        env.remove(u"VARNIS_ISSUER_ID"_s);
        env.remove(u"VARNIS_KEY_ID"_s);
        env.remove(u"VARNIS_KEY_FILE"_s);
        if (withAccount) {
            env.insert(u"VARNIS_ISSUER_ID"_s, issuer);
            env.insert(u"VARNIS_KEY_ID"_s, u"ABCDE12345"_s);
            env.insert(u"VARNIS_KEY_FILE"_s, m_keyFile);
        }
        return env;
    }

    Run run(const QStringList& arguments, const QProcessEnvironment& env) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VARNIS_BINARY), arguments);
        QSignalSpy finished(&process, &QProcess::finished);
        if (!finished.wait(60000)) {
            process.kill();
            qWarning("varnis did not finish");
        }
        return Run{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                   QString::fromUtf8(process.readAllStandardError())};
    }

    // Any 24-character run of the key's base64 body.
    QStringList keyFragments() const {
        QStringList fragments;
        for (const QByteArray& line : m_key.privateKeyPEM.split('\n')) {
            if (!line.startsWith("-----") && line.size() >= 24) {
                fragments.append(QString::fromLatin1(line.left(24)));
            }
        }
        return fragments;
    }

    void verifyNoKeyMaterialIn(const QString& text, const char* where) {
        for (const auto& fragment : keyFragments()) {
            QVERIFY2(!text.contains(fragment), where);
        }
        QVERIFY2(!text.contains(u"eyJ"_s), where); // the start of every token
    }

    // Apple's side for one app with one version and two languages.
    void scriptStoreTexts(bool keepDescription = false) {
        m_server->script(
            "GET", u"/v1/apps"_s,
            {TestServer::Reply::json(
                200,
                R"({"data":[{"type":"apps","id":"7","attributes":{"name":"Nordlicht Journal","primaryLocale":"de-DE"}}]})")});
        m_server->script(
            "GET", u"/v1/apps/7/appStoreVersions"_s,
            {TestServer::Reply::json(200, R"({"data":[{"type":"appStoreVersions","id":"v1","attributes":{
                            "versionString":"2.0","appStoreState":"PREPARE_FOR_SUBMISSION","createdDate":"2026-01-10T10:00:00Z"}}]})")});
        m_server->script("GET", u"/v1/apps/7/appInfos"_s,
                         {TestServer::Reply::json(200, R"({"data":[{"type":"appInfos","id":"i1"}]})")});
        m_server->script("GET", u"/v1/appInfos/i1/appInfoLocalizations"_s,
                         {TestServer::Reply::json(200, R"({"data":[
                            {"type":"appInfoLocalizations","id":"ai-de","attributes":{"locale":"de-DE","name":"Nordlicht"}},
                            {"type":"appInfoLocalizations","id":"ai-en","attributes":{"locale":"en-US","name":"Northern Light"}}]})")});
        const QByteArray versionSide = R"({"data":[
            {"type":"appStoreVersionLocalizations","id":"vl-de","attributes":{"locale":"de-DE","description":"Alt","keywords":"a,b"}},
            {"type":"appStoreVersionLocalizations","id":"vl-en","attributes":{"locale":"en-US","description":"Old"}}]})";
        m_server->script("GET", u"/v1/appStoreVersions/v1/appStoreVersionLocalizations"_s,
                         {TestServer::Reply::json(200, versionSide)});
        m_server->route(
            "PATCH", u"/v1/appStoreVersionLocalizations/vl-de"_s,
            [this, keepDescription, versionSide](const TestServer::Request& request) {
                if (!keepDescription) {
                    QByteArray after = versionSide;
                    after.replace("\"Alt\"", QJsonDocument::fromJson(request.body)
                                                 .object()[u"data"_s]
                                                 .toObject()[u"attributes"_s]
                                                 .toObject()[u"description"_s]
                                                 .toString()
                                                 .toUtf8()
                                                 .prepend('"')
                                                 .append('"'));
                    m_server->script("GET", u"/v1/appStoreVersions/v1/appStoreVersionLocalizations"_s,
                                     {TestServer::Reply::json(200, after)});
                }
                return TestServer::Reply::json(200, "{}"_ba, {{"X-Apple-Request-Id", "REQ-META"}});
            });
    }

private Q_SLOTS:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<TestServer>();
        m_keyFile = writeFile(m_home->filePath(u"AuthKey_ABCDE12345.p8"_s), m_key.privateKeyPEM);
    }

    // `accounts add` with everything it needs.
    QStringList addArguments() const {
        return {u"accounts"_s, u"add"_s,      u"--name"_s,     u"Studio"_s,     u"--issuer-id"_s,
                issuer,        u"--key-id"_s, u"ABCDE12345"_s, u"--key-file"_s, m_keyFile};
    }

    void listsAppsOfAnEnvironmentAccount() {
        const QByteArray body = R"({"data":[
            {"type":"apps","id":"2","attributes":{"name":"Zebra","bundleId":"com.z","sku":"Z"}},
            {"type":"apps","id":"1","attributes":{"name":"Äpfel","bundleId":"com.a","primaryLocale":"de-DE"}},
            {"type":"apps","id":"3"}]})";
        m_server->script("GET", u"/v1/apps"_s, {TestServer::Reply::json(200, body)});
        const Run result = run({u"apps"_s, u"--json"_s}, environment(true));
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        const QJsonArray apps = QJsonDocument::fromJson(result.out.toUtf8()).array();
        QCOMPARE(apps.size(), 3);
        QCOMPARE(apps[0].toObject().value(u"name"_s).toString(), u"Äpfel"_s);
        QCOMPARE(apps[1].toObject().value(u"name"_s).toString(), u"Unbenannte App"_s);
        QCOMPARE(apps[1].toObject().value(u"bundleID"_s).toString(), u"–"_s);
        QCOMPARE(apps[2].toObject().value(u"sku"_s).toString(), u"Z"_s);
        QVERIFY(!apps[0].toObject().contains(u"accountName"_s));
        const auto keys = apps[0].toObject().keys();
        QCOMPARE(keys, (QStringList{u"bundleID"_s, u"id"_s, u"name"_s, u"primaryLocale"_s, u"sku"_s}));

        const auto& request = m_server->requests().constFirst();
        QCOMPARE(request.queryValue(u"limit"_s), std::optional<QString>(u"200"_s));
        const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
        QVERIFY(verifyES256(QString::fromLatin1(authorization.mid(7)), m_key));

        verifyNoKeyMaterialIn(result.out + result.err, "output");
        QDirIterator files(m_home->path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path == m_keyFile) {
                continue;
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            verifyNoKeyMaterialIn(QString::fromUtf8(file.readAll()), qPrintable(path));
        }
    }

    void failuresAndUsage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("withAccount");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stderrContains");
        QTest::newRow("rejected key")
            << QStringList{u"apps"_s} << true << 1
            << u"Umgebung (ABCDE12345): Anmeldung bei App Store Connect fehlgeschlagen. "
               "Bitte API-Schlüssel prüfen."_s;
        QTest::newRow("no account") << QStringList{u"apps"_s} << false << 1
                                    << u"Es ist kein App Store Connect Account konfiguriert."_s;
        QTest::newRow("unknown command")
            << QStringList{u"zaubern"_s} << false << 2 << u"Unbekannter Befehl: zaubern"_s;
    }

    void failuresAndUsage() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, withAccount);
        QFETCH(int, status);
        QFETCH(QString, stderrContains);
        m_server->script("GET", u"/v1/apps"_s, {TestServer::Reply::json(401, "{}"_ba)});
        const Run result = run(arguments, environment(withAccount));
        QVERIFY2(result.exitCode == status, qPrintable(result.err));
        QVERIFY2(result.err.contains(stderrContains), qPrintable(result.err));
    }

    // What a person reads when asking for help or mistyping: the stream it goes to, the exit
    // status, and the command it is about.
    void helpAndUsage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("fragments");
        const QString appsUsage = u"Aufruf: varnis apps "_s;
        QTest::newRow("help for a command")
            << QStringList{u"help"_s, u"metadata"_s, u"set"_s} << 0
            << QStringList{u"Aufruf: varnis metadata set APP"_s, u"--yes"_s, u"Felder: name, subtitle,"_s};
        QTest::newRow("help for a group") << QStringList{u"help"_s, u"accounts"_s} << 0
                                          << QStringList{u"varnis help accounts BEFEHL"_s, u"probe"_s};
        QTest::newRow("--help wins over a missing option")
            << QStringList{u"accounts"_s, u"add"_s, u"--help"_s} << 0
            << QStringList{u"Aufruf: varnis accounts add --name N"_s, u"[--vendor-number V]"_s};
        QTest::newRow("-h of a group")
            << QStringList{u"metadata"_s, u"-h"_s} << 0 << QStringList{u"Aufruf: varnis metadata BEFEHL"_s};
        QTest::newRow("help for an unknown command")
            << QStringList{u"help"_s, u"zaubern"_s} << 2 << QStringList{u"Unbekannter Befehl: zaubern"_s};
        QTest::newRow("unknown option of apps")
            << QStringList{u"apps"_s, u"-x"_s} << 2 << QStringList{u"Unbekannte Option: -x"_s, appsUsage};
        QTest::newRow("unknown option of audit-log")
            << QStringList{u"audit-log"_s, u"--bunt=ja"_s} << 2
            << QStringList{u"Unbekannte Option: --bunt"_s, u"Aufruf: varnis audit-log"_s};
        QTest::newRow("option of another metadata command")
            << QStringList{u"metadata"_s, u"show"_s, u"x"_s, u"--yes"_s} << 2
            << QStringList{u"Unbekannte Option: --yes"_s, u"Aufruf: varnis metadata show"_s};
        QTest::newRow("switch given a value") << QStringList{u"apps"_s, u"--json=ja"_s} << 2
                                              << QStringList{u"Die Option --json nimmt keinen Wert."_s};
        QTest::newRow("option without its value")
            << QStringList{u"metadata"_s, u"check"_s, u"x"_s, u"--locale"_s} << 2
            << QStringList{u"Zur Option --locale fehlt der Wert."_s};
        QTest::newRow("missing required option")
            << QStringList{u"metadata"_s, u"set"_s, u"x"_s, u"name=Y"_s} << 2
            << QStringList{u"Es fehlt --locale."_s, u"Aufruf: varnis metadata set"_s};
        QTest::newRow("missing name") << QStringList{u"accounts"_s, u"remove"_s} << 2
                                      << QStringList{u"„accounts remove“ braucht genau einen Namen."_s};
        QTest::newRow("stray argument") << QStringList{u"apps"_s, u"alle"_s} << 2
                                        << QStringList{u"„apps“ nimmt keine weiteren Angaben."_s, appsUsage};
        QTest::newRow("group without a member")
            << QStringList{u"accounts"_s} << 2
            << QStringList{u"„accounts“ braucht einen Unterbefehl: list, add, remove oder probe."_s};
        QTest::newRow("unknown member") << QStringList{u"metadata"_s, u"zeigen"_s} << 2
                                        << QStringList{u"Unbekannter Unterbefehl: metadata zeigen"_s};
    }

    void helpAndUsage() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, fragments);
        const Run result = run(arguments, environment(false));
        QVERIFY2(result.exitCode == status, qPrintable(result.err));
        // Help goes to stdout, a usage error only to stderr.
        const QString& shown = status == 0 ? result.out : result.err;
        QVERIFY2((status == 0 ? result.err : result.out).isEmpty(), qPrintable(result.out + result.err));
        for (const QString& fragment : fragments) {
            QVERIFY2(shown.contains(fragment), qPrintable(shown));
        }
        QVERIFY(m_server->requests().isEmpty());
    }

    void addRefusesAKeyThatIsNoKey() {
        const QString bogus = writeFile(m_home->filePath(u"AuthKey_ZZZZZ99999.p8"_s),
                                        "-----BEGIN PRIVATE KEY-----\nbm9wZQ==\n-----END PRIVATE KEY-----\n");
        // The later of two values counts.
        const Run result =
            run(addArguments() + QStringList{u"--issuer-id"_s, u"not-a-uuid"_s, u"--key-file"_s, bogus},
                environment(false));
        QVERIFY2(result.exitCode == 1, qPrintable(result.err));
        QVERIFY(result.err.contains(u"Die Issuer-ID ist eine UUID"_s));
        QVERIFY(result.err.contains(u"Die Datei enthält keinen nutzbaren P-256-Schlüssel."_s));
        QVERIFY(
            result.err.contains(u"Der Dateiname nennt die Key-ID ZZZZZ99999, eingetragen ist ABCDE12345."_s));
        QVERIFY(!QFile::exists(m_home->filePath(u"data/Velmora/accounts.json"_s)));
    }

    void partialEnvironmentIsAUsageError() {
        QProcessEnvironment env = environment(false);
        env.insert(u"VARNIS_KEY_ID"_s, u"ABCDE12345"_s);
        const Run result = run({u"apps"_s}, env);
        QVERIFY2(result.exitCode == 2, qPrintable(result.err));
        QVERIFY(result.err.contains(u"VARNIS_ISSUER_ID, VARNIS_KEY_ID und VARNIS_KEY_FILE"_s));
    }

    void metadataShowCheckAndDryRun() {
        scriptStoreTexts();
        const Run show =
            run({u"metadata"_s, u"show"_s, u"nordlicht"_s, u"--locale"_s, u"de-DE"_s, u"--json"_s},
                environment(true));
        QVERIFY2(show.exitCode == 0, qPrintable(show.err));
        const QJsonObject doc = QJsonDocument::fromJson(show.out.toUtf8()).object();
        QCOMPARE(doc[u"version"_s].toString(), u"2.0"_s);
        QCOMPARE(doc[u"localizations"_s].toArray().size(), 1);
        QCOMPARE(doc[u"localizations"_s].toArray()[0].toObject()[u"description"_s].toString(), u"Alt"_s);

        // The texts are far from complete: the check blocks.
        const Run check = run({u"metadata"_s, u"check"_s, u"7"_s}, environment(true));
        QVERIFY2(check.exitCode == 1, qPrintable(check.err));
        QVERIFY(check.out.contains(u"[blockiert]"_s));
        QVERIFY(check.out.contains(u"en-US"_s));

        const Run dry = run({u"metadata"_s, u"set"_s, u"Nordlicht"_s, u"--locale"_s, u"de-DE"_s,
                             u"description=Neu"_s, u"keywords="_s},
                            environment(true));
        QVERIFY2(dry.exitCode == 0, qPrintable(dry.err));
        QVERIFY2(dry.out.contains(u"Beschreibung: „Alt“ → „Neu“"_s), qPrintable(dry.out));
        QVERIFY(dry.out.contains(u"Keywords: „a,b“ → (wird geleert)"_s));
        QVERIFY(dry.out.contains(u"Nichts gesendet."_s));
        for (const auto& request : m_server->requests()) {
            QCOMPARE(request.method, "GET"_ba);
        }
    }

    void metadataSetSavesAndReportsWhatAppleKept_data() {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<int>("status");
        QTest::newRow("taken") << false << 0;
        QTest::newRow("kept") << true << 1;
    }

    void metadataSetSavesAndReportsWhatAppleKept() {
        QFETCH(bool, keep);
        QFETCH(int, status);
        scriptStoreTexts(keep);
        const QString file =
            writeFile(m_home->filePath(u"beschreibung.txt"_s), "Neue Beschreibung mit Ümlaut");
        const Run result = run({u"metadata"_s, u"set"_s, u"nordlicht"_s, u"--locale"_s, u"de-DE"_s,
                                u"description=@"_s + file, u"--yes"_s},
                               environment(true));
        QVERIFY2(result.exitCode == status, qPrintable(result.err));
        if (keep) {
            QVERIFY2(result.err.contains(u"App Store Connect hat Beschreibung nicht übernommen."_s),
                     qPrintable(result.err));
        } else {
            QVERIFY2(result.out.contains(u"Gespeichert."_s), qPrintable(result.out + result.err));
        }
        int patches = 0;
        for (const auto& request : m_server->requests()) {
            if (request.method == "PATCH") {
                ++patches;
                QVERIFY(request.body.contains("Neue Beschreibung mit \xc3\x9cmlaut"));
            }
        }
        QCOMPARE(patches, 1);
    }

    void metadataBadInput_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("locale")
            << QStringList{u"metadata"_s, u"show"_s, u"x"_s, u"--locale"_s, u"deutsch!"_s} << 2
            << u"„deutsch!“ sieht nicht wie ein Sprachcode aus (Beispiele: de-DE, fr-FR, ja)."_s;
        QTest::newRow("missing file")
            << QStringList{u"metadata"_s, u"set"_s,   u"x"_s,
                           u"--locale"_s, u"de-DE"_s, u"description=@/nirgends/datei.txt"_s}
            << 2 << u"lässt sich nicht lesen"_s;
        QTest::newRow("file that is not UTF-8")
            << QStringList{u"metadata"_s, u"set"_s,   u"x"_s,
                           u"--locale"_s, u"de-DE"_s, u"description=@LATIN1"_s}
            << 2 << u"ist kein UTF-8-Text."_s;
        QTest::newRow("unknown field")
            << QStringList{u"metadata"_s, u"set"_s, u"x"_s, u"--locale"_s, u"de-DE"_s, u"farbe=blau"_s} << 2
            << u"„farbe=blau“ ist keine Angabe der Form FELD=WERT"_s;
        QTest::newRow("unknown app") << QStringList{u"metadata"_s, u"show"_s, u"Zebra"_s} << 1
                                     << u"Keine App mit dem Namen „Zebra“ gefunden."_s;
    }

    void metadataBadInput() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        scriptStoreTexts();
        // "Größe" in Latin-1.
        arguments.replaceInStrings(u"LATIN1"_s,
                                   writeFile(m_home->filePath(u"latin1.txt"_s), "Gr\xfc\xdf\x65"));
        const Run result = run(arguments, environment(true));
        QVERIFY2(result.exitCode == status, qPrintable(result.err));
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
    }

    // The outcomes that send nothing, in the words of the store-text screen.
    void metadataWithoutWrite_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("fragments");
        QTest::addColumn<bool>("appleRefuses");
        QTest::newRow("show as text")
            << QStringList{u"metadata"_s, u"show"_s, u"Nordlicht"_s} << 0
            << QStringList{u"Nordlicht Journal – Version 2.0 (Zur Einreichung vorbereiten)"_s,
                           u"== de-DE · "_s, u"Beschreibung: Alt\nKeywords: a,b\n"_s, u"== en-US · "_s,
                           u"Name: Northern Light"_s}
            << false;
        QTest::newRow("text as Apple has it")
            << QStringList{u"metadata"_s, u"set"_s, u"7"_s, u"--locale"_s, u"de-DE"_s, u"description=Alt"_s}
            << 0
            << QStringList{u"Es gab nichts zu speichern – der Text entspricht dem, was bei Apple steht."_s}
            << false;
        QTest::newRow("language the app lacks")
            << QStringList{u"metadata"_s, u"show"_s, u"7"_s, u"--locale"_s, u"fr-FR"_s} << 1
            << QStringList{u"Die Sprache „fr-FR“ gibt es für diese App nicht."_s} << false;
        QTest::newRow("texts Apple does not give")
            << QStringList{u"metadata"_s, u"check"_s, u"Nordlicht"_s} << 1
            << QStringList{u"Die Store-Texte konnten nicht geladen werden (HTTP 404)"_s} << true;
    }

    void metadataWithoutWrite() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, fragments);
        QFETCH(bool, appleRefuses);
        scriptStoreTexts();
        if (appleRefuses) {
            m_server->script("GET", u"/v1/appInfos/i1/appInfoLocalizations"_s,
                             {TestServer::Reply::json(404, "{}"_ba)});
        }
        const Run result = run(arguments, environment(true));
        QVERIFY2(result.exitCode == status, qPrintable(result.err));
        const QString& shown = status == 0 ? result.out : result.err;
        for (const QString& fragment : fragments) {
            QVERIFY2(shown.contains(fragment), qPrintable(shown));
        }
        for (const auto& request : m_server->requests()) {
            QCOMPARE(request.method, "GET"_ba);
        }
    }

    // What stops a new account before anything is stored.
    void addRefusals_data() {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<bool>("withAccount");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("vendor number with letters") << QStringList{u"--vendor-number"_s, u"12a4"_s} << false
                                                    << 1 << u"Vendor-Nummern bestehen nur aus Ziffern."_s;
        QTest::newRow("blank name") << QStringList{u"--name"_s, u"  "_s} << false << 2
                                    << u"Es fehlt --name."_s;
        QTest::newRow("key file missing") << QStringList{u"--key-file"_s, u"/nirgends/AuthKey.p8"_s} << false
                                          << 1 << u"Datei konnte nicht gelesen werden: "_s;
        QTest::newRow("account from the environment")
            << QStringList{} << true << 1 << u"werden keine Accounts gespeichert."_s;
        QTest::newRow("stray argument")
            << QStringList{u"Studio"_s} << false << 2 << u"„accounts add“ nimmt keine weiteren Angaben."_s;
    }

    void addRefusals() {
        QFETCH(QStringList, extra);
        QFETCH(bool, withAccount);
        QFETCH(int, status);
        QFETCH(QString, message);
        // The later of two values counts, so each row replaces what it names.
        const Run result = run(addArguments() + extra, environment(withAccount));
        QVERIFY2(result.exitCode == status, qPrintable(result.err));
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QVERIFY(!QFile::exists(m_home->filePath(u"data/Velmora/accounts.json"_s)));
    }

    void emptyChangeLogAsJson() {
        const Run result = run({u"audit-log"_s, u"--json"_s}, environment(false));
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QCOMPARE(result.out.trimmed(), u"[\n]"_s);
    }

    // A Retry-After of an hour is one German line on stderr, so that a script's log says why
    // nothing happens; the command still succeeds afterwards.
    void aLongWaitIsOneLineOnStderr() {
        InProcess cli;
        cli.test.clock->setAutoAdvance(true);
        cli.useAccount(m_key.privateKeyPEM);
        cli.test.transport->script(
            "GET", u"/v1/apps"_s,
            {FakeTransport::Answer::json(429, "{}"_ba, {{"Retry-After", "1e9"}}),
             FakeTransport::Answer::json(
                 200, R"({"data":[{"type":"apps","id":"7","attributes":{"name":"Nordlicht"}}]})"_ba)});
        QCOMPARE(cli.run({u"apps"_s}), 0);
        QVERIFY2(cli.err.startsWith(u"Umgebung: Apple bittet um eine Pause – weiter um "_s),
                 qPrintable(cli.err));
        QCOMPARE(cli.err.count(u'\n'), 1);
        QVERIFY(cli.out.contains(u"Nordlicht"_s));
    }

    // An account whose key went missing says so in the list, refuses the probe, and the same
    // key added under its name again mends it.
    void aMissingKeyIsShownAndMended() {
        InProcess cli;
        const QStringList add = addArguments();
        QCOMPARE(cli.run(add), 0);
        cli.test.secrets->setContents({});

        QCOMPARE(cli.run({u"accounts"_s, u"list"_s}), 0);
        QVERIFY2(cli.out.contains(u"[Private Key fehlt]"_s), qPrintable(cli.out));
        QCOMPARE(cli.run({u"accounts"_s, u"list"_s, u"--json"_s}), 0);
        QCOMPARE(QJsonDocument::fromJson(cli.out.toUtf8()).array().first()[u"keyMissing"_s],
                 QJsonValue(true));
        QCOMPARE(cli.run({u"accounts"_s, u"probe"_s, u"Studio"_s}), 1);
        QVERIFY2(cli.err.contains(u"fehlt im Schlüsselbund"_s), qPrintable(cli.err));
        QCOMPARE(cli.test.transport->requestCount(), 0);

        QCOMPARE(cli.run(add), 0);
        QCOMPARE(cli.out, u"Private Key von „Studio“ erneut gespeichert.\n"_s);
        QCOMPARE(cli.state.accountStore().accounts().size(), 1);
        QCOMPARE(cli.run({u"accounts"_s, u"list"_s}), 0);
        QVERIFY(!cli.out.contains(u"fehlt"_s));
        // A second add of the same name with its key in place is refused as before.
        QCOMPARE(cli.run(add), 1);
    }

    // The TestFlight and bulk commands in process: what they print, how they end, and whether
    // anything was sent.
    void testFlightCommands_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<int>("writes");
        const QString file = u"@FILE"_s;
        // 4000 user-perceived characters, each an e with a combining accent: 8000 code units.
        const QString longest = u"e\u0301"_s.repeated(4000);
        QTest::newRow("import preview sends nothing")
            << QStringList{u"testflight"_s, u"import"_s, u"Nordlicht"_s, u"--group"_s, u"extern"_s,
                           u"--file"_s,     file}
            << 0
            << QStringList{u"Ziel: Extern (Nordlicht)"_s,
                           u"Erkannt (2)"_s,
                           u"  Anna Muster <anna@example.com>"_s,
                           u"Ohne erkennbare Adresse (1)"_s,
                           u"  Zeile 2: keine Adresse"_s,
                           u"Der Import kostet 2 Anfragen vom stündlichen Kontingent."_s,
                           u"Nichts gesendet."_s}
            << 0;
        QTest::newRow("import strict refuses rejected lines")
            << QStringList{u"testflight"_s, u"import"_s, u"Nordlicht"_s, u"--group"_s, u"Extern"_s,
                           u"--file"_s,     file,        u"--strict"_s,  u"--yes"_s}
            << 1 << QStringList{u"Nichts gesendet: 1 Zeilen ohne erkennbare Adresse (--strict)."_s} << 0;
        QTest::newRow("import sends one request per tester")
            << QStringList{u"testflight"_s, u"import"_s, u"Nordlicht"_s, u"--group"_s,
                           u"Extern"_s,     u"--file"_s, file,           u"--yes"_s}
            << 0 << QStringList{u"2 von 2 Testern übergeben"_s, u"2 Tester an Apple übergeben."_s} << 2;
        QTest::newRow("testers of an unknown group")
            << QStringList{u"testflight"_s, u"testers"_s, u"Nordlicht"_s, u"--group"_s, u"Intern"_s} << 1
            << QStringList{u"Die App hat keine TestFlight-Gruppe „Intern“. Vorhanden: Extern, Team."_s} << 0;
        QTest::newRow("notes over 4000 characters")
            << QStringList{u"testflight"_s, u"notes"_s,  u"Nordlicht"_s,   u"42"_s,   u"--locale"_s,
                           u"de-DE"_s,      u"--text"_s, longest + u"!"_s, u"--yes"_s}
            << 1 << QStringList{u"Der Text ist 4001 Zeichen lang; Apple erlaubt 4000."_s} << 0;
        QTest::newRow("notes of exactly 4000 characters")
            << QStringList{u"testflight"_s, u"notes"_s,  u"Nordlicht"_s, u"42"_s,   u"--locale"_s,
                           u"de-DE"_s,      u"--text"_s, longest,        u"--yes"_s}
            << 0 << QStringList{u"Testhinweise von Build 42 (de-DE) gespeichert."_s} << 1;
        QTest::newRow("notes of a build the app lacks")
            << QStringList{u"testflight"_s, u"notes"_s, u"Nordlicht"_s, u"41"_s,
                           u"--locale"_s,   u"de-DE"_s, u"--text"_s,    u"Neu"_s}
            << 1 << QStringList{u"Nordlicht hat keinen Build „41“."_s} << 0;
        QTest::newRow("bulk preview sends nothing")
            << QStringList{u"bulk"_s,   u"whats-new"_s, u"--locale"_s, u"de-DE"_s,
                           u"--text"_s, u"Neu"_s,       u"--all"_s}
            << 0
            << QStringList{u"„Neu in dieser Version“ setzen (de-DE)\n  Nordlicht\n  Polar\n"_s,
                           u"Nichts gesendet."_s}
            << 0;
        QTest::newRow("bulk fails when one app failed")
            << QStringList{u"bulk"_s, u"whats-new"_s, u"--locale"_s, u"de-DE"_s, u"--text"_s,
                           u"Neu"_s,  u"--apps"_s,    u"Polar,7"_s,  u"--yes"_s}
            << 1
            << QStringList{u"✗ Polar: Keine bearbeitbare Version."_s, u"✓ Nordlicht: Erledigt"_s,
                           u"1 von 2 Apps sind gescheitert."_s}
            << 1;
        QTest::newRow("bulk with --apps and --all")
            << QStringList{u"bulk"_s, u"whats-new"_s, u"--locale"_s, u"de-DE"_s, u"--text"_s,
                           u"Neu"_s,  u"--apps"_s,    u"Polar"_s,    u"--all"_s}
            << 2 << QStringList{u"Es braucht entweder --apps oder --all."_s} << 0;
    }

    void testFlightCommands() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, printed);
        QFETCH(int, writes);
        InProcess cli;
        cli.scriptTestFlight(m_key.privateKeyPEM);
        arguments.replaceInStrings(u"@FILE"_s, testerFile(*m_home));
        QCOMPARE(cli.run(arguments), status);
        const QString shown = cli.out + cli.err;
        for (const QString& text : printed) {
            QVERIFY2(shown.contains(text), qPrintable(shown.left(2000)));
        }
        QCOMPARE(cli.writes(), writes);
        VARNIS_VERIFY_CONTRACT(*cli.test.transport);
    }

    void testFlightJson_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("groups") << QStringList{u"testflight"_s, u"groups"_s, u"Nordlicht"_s, u"--json"_s} << 0
                                << QStringList{u"feedbackEnabled"_s, u"id"_s,
                                               u"isInternal"_s,      u"name"_s,
                                               u"publicLink"_s,      u"publicLinkEnabled"_s};
        QTest::newRow("testers") << QStringList{u"testflight"_s, u"testers"_s, u"7"_s,
                                                u"--group"_s,    u"Extern"_s,  u"--json"_s}
                                 << 0 << QStringList{u"email"_s,      u"firstName"_s, u"id"_s,
                                                     u"inviteType"_s, u"lastName"_s,  u"state"_s};
        QTest::newRow("import preview")
            << QStringList{u"testflight"_s, u"import"_s, u"7"_s,     u"--group"_s,
                           u"Extern"_s,     u"--file"_s, u"@FILE"_s, u"--json"_s}
            << 0 << QStringList{u"app"_s,        u"duplicates"_s, u"group"_s,    u"handedOver"_s,
                                u"recognized"_s, u"rejected"_s,   u"requests"_s, u"sent"_s};
        QTest::newRow("bulk results")
            << QStringList{u"bulk"_s, u"whats-new"_s, u"--locale"_s, u"de-DE"_s, u"--text"_s,
                           u"Neu"_s,  u"--all"_s,     u"--yes"_s,    u"--json"_s}
            << 1 << QStringList{u"locale"_s, u"results"_s, u"sent"_s};
    }

    void testFlightJson() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, keys);
        InProcess cli;
        cli.scriptTestFlight(m_key.privateKeyPEM);
        arguments.replaceInStrings(u"@FILE"_s, testerFile(*m_home));
        QCOMPARE(cli.run(arguments), status);
        const QJsonDocument doc = QJsonDocument::fromJson(cli.out.toUtf8());
        const QJsonObject first = doc.isArray() ? doc.array().first().toObject() : doc.object();
        QCOMPARE(first.keys(), keys);
        if (first.contains(u"results"_s)) {
            QCOMPARE(first[u"results"_s].toArray().first().toObject().keys(),
                     (QStringList{u"id"_s, u"message"_s, u"name"_s, u"succeeded"_s}));
        }
        if (first.contains(u"rejected"_s)) {
            QCOMPARE(first[u"rejected"_s].toArray().first().toObject(),
                     (QJsonObject{{u"line"_s, 2}, {u"text"_s, u"keine Adresse"_s}}));
        }
    }
};

QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"
