// What only the server mode has: numbers for new rows under several PCs at once,
// a connection made again, the server file's errors, the stored attendance row
// that another PC added a moment before, a row deleted elsewhere, and the work
// that replaces every PC's data while other PCs run the program.
#include "CommonBase.h"
#include "DaoCommon.h"
#include "ErrorLog.h"
#include "MainCommon.h"
#include "PgEngine.h"
#include "ProgramFolder.h"
#include "Schema.h"
#include "Snapshot.h"
#include "basBackup.h"
#include "basStart.h"
#include "frmMenu.h"
#include "frm初期化.h"
#include "frm連絡事項編集.h"
#include "frm講座情報詳細.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimeZone>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A port where the system accepts connections that nobody ever answers.
class SilentPort {
public:
    SilentPort() : m_fd(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_fd, 8) != 0
            || getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no silent port");
        m_port = ntohs(address.sin_port);
    }
    ~SilentPort() { close(m_fd); }
    int port() const { return m_port; }

private:
    int m_fd;
    int m_port = 0;
};

void writeServerFile(ProgramFolder& pf, const QByteArray& text)
{
    QFile server(pf.file(kServerFileName));
    if (!server.open(QIODevice::WriteOnly | QIODevice::Truncate) || server.write(text) != text.size())
        throw std::runtime_error("cannot write Revid.server");
}

// The first value a statement answers, read outside the program's sessions and locks.
QString serverValue(const QString& connection, const QString& sql)
{
    const auto engine = PgEngine::connectAny(connection);
    return engine ? engine->query(sql).values.at(0).toString() : QString();
}
// A school with one notice, and its backup taken at once into the folder.
QString savedSchool(ProgramFolder& pf, const QTemporaryDir& away)
{
    pf.exec(QStringLiteral("INSERT INTO 連絡事項 (連絡事項ID, 記入者) VALUES (1, '控え')"));
    const QString saved = away.filePath(QStringLiteral("控え.mdb"));
    subWriteServerSnapshot(pf.serverConnection(), saved);
    return saved;
}
} // namespace

class tst_Server : public QObject {
    Q_OBJECT
private slots:
    void newNumbersNeverCollide();
    void lostConnectionIsMadeAgain();
    void serverFileErrors_data();
    void serverFileErrors();
    void attendanceAddedElsewhereIsUpdated();
    void rowDeletedElsewhereIsReportedNotFatal();
    void initdbMakesTheDatabaseAndNeverOverwrites();
    void backupAndRestoreThroughAFile();
    void backupDuringARestoreReadsAWholeSchool();
    void restoreAndInitializationWaitForEveryOtherPc();
    void typedTextNeverChangesAStatement_data();
    void typedTextNeverChangesAStatement();
    void aStoppedServerFailsTheTransaction();
    void noticesEndByTheServersDay();
    void aStalledSaveKeepsTheWindow_data();
    void aStalledSaveKeepsTheWindow();
    void aStalledPanelKeepsTheStudentShown();
    void aReconnectAfterARestoreEndsTheProgram();
    void restoreRoundTripKeepsEveryTable();
    void importToolTellsAServerLostMidway();
};

void tst_Server::newNumbersNeverCollide()
{
    // Four PCs add students at once, each numbering its rows as the student window does.
    ProgramFolder pf;
    pf.exec(QStringLiteral("INSERT INTO 生徒台帳 (生徒番号, 氏名カナ) VALUES (40, 'ｻｲｼｮ')"));
    constexpr int clients = 4, rowsEach = 60;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            Database db;
            if (!db.openServer(pf.serverConnection())) {
                failures += rowsEach;
                return;
            }
            for (int k = 0; k < rowsEach; ++k) {
                try {
                    const int id = *db.takeNextId(QStringLiteral("生徒台帳"), QStringLiteral("生徒番号"));
                    db.execute(QStringLiteral("INSERT INTO 生徒台帳 (生徒番号, 氏名カナ) VALUES (%1, 'ｸﾗｲｱﾝﾄ%2')").arg(id).arg(c));
                } catch (const DaoError&) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(pf.count(QStringLiteral("生徒台帳")), 1 + clients * rowsEach);
    // Every number above the rows already there; the program's own call goes on from the largest given.
    QCOMPARE(pf.scalar(QStringLiteral("SELECT min(生徒番号) FROM 生徒台帳 WHERE 生徒番号 <> 40")), QStringLiteral("41"));
    const int largest = pf.scalar(QStringLiteral("SELECT max(生徒番号) FROM 生徒台帳")).toInt();
    QCOMPARE(funcGetMaxID(QStringLiteral("生徒台帳"), QStringLiteral("生徒番号")), largest);
    QCOMPARE(funcGetMaxID(QStringLiteral("生徒台帳"), QStringLiteral("生徒番号")), largest + 1);
    // A condition asks for the largest value as it is; a column that is no key is never counted.
    QCOMPARE(funcGetMaxID(QStringLiteral("生徒台帳"), QStringLiteral("生徒番号"), QStringLiteral(" WHERE 生徒番号 < 41")), 40);
    pf.exec(QStringLiteral("INSERT INTO 講座出席 (毎講座ID, 生徒番号) VALUES (1, 77)"));
    QCOMPARE(funcGetMaxID(QStringLiteral("講座出席"), QStringLiteral("生徒番号")), 77);
    QCOMPARE(funcGetMaxID(QStringLiteral("講座出席"), QStringLiteral("生徒番号")), 77);
}

void tst_Server::lostConnectionIsMadeAgain()
{
    ProgramFolder pf;
    const auto cut = [&] {
        const QString pid = pf.scalar(QStringLiteral("SELECT pg_backend_pid()"));
        execOnTestServer(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
        QThread::msleep(200);
    };
    cut();
    QCOMPARE(pf.count(QStringLiteral("マスタ曜日")), 7);
    cut();
    pf.exec(QStringLiteral("INSERT INTO 連絡事項 (連絡事項ID, 記入者) VALUES (1, 'x')"));
    QCOMPARE(pf.count(QStringLiteral("連絡事項")), 1);
    // Within a transaction the writes before the cut are gone: that is a failure, never a silent retry.
    try {
        Transaction t;
        pf.exec(QStringLiteral("INSERT INTO 連絡事項 (連絡事項ID, 記入者) VALUES (2, 'y')"));
        cut();
        QVERIFY_THROWS_EXCEPTION(DaoError, pf.exec(QStringLiteral("INSERT INTO 連絡事項 (連絡事項ID, 記入者) VALUES (3, 'z')")));
        // Nor is its commit on a connection made again.
        QVERIFY_THROWS_EXCEPTION(DaoError, t.commit());
    } catch (const DaoError&) {
    }
    QCOMPARE(pf.count(QStringLiteral("連絡事項")), 1);
}

void tst_Server::serverFileErrors_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("logged");
    QTest::newRow("nobody listens") << QStringLiteral("host=127.0.0.1 port=1 dbname=x connect_timeout=2")
                                    << QStringLiteral("127.0.0.1");
    // Every address of the name is tried and fails alike: the cause is logged once.
    QTest::newRow("nobody listens at any address") << QStringLiteral("host=localhost,localhost port=1 dbname=x connect_timeout=2")
                                                   << QStringLiteral("port 1 failed");
    QTest::newRow("not our database") << testServerConnection() + QStringLiteral(" dbname=postgres")
                                      << QStringLiteral("このプログラムのデータベースではありません");
    QTest::newRow("no such database") << testServerConnection() + QStringLiteral(" dbname=kaede_none")
                                      << QStringLiteral("kaede_none");
    QTest::newRow("empty file") << QString() << QStringLiteral("Revid.server に接続先が書かれていない");
    QTest::newRow("not a connection text") << QStringLiteral("host=127.0.0.1 password:S3cret-pw = =") << kMalformedConnectionText;
    QTest::newRow("refused with a password")
        << testServerConnection() + QStringLiteral(" dbname=kaede_none password='S3cret-pw'") << QStringLiteral("kaede_none");
    QTest::newRow("a URI with a password")
        << QStringLiteral("postgresql://kaede:S3cret-pw@127.0.0.1:1/x?connect_timeout=2") << QStringLiteral("127.0.0.1");
    // Another machine without sslmode: encrypted or not at all (this server has no SSL).
    QTest::newRow("another machine") << testServerConnection() + QStringLiteral(" host=kaede-server.invalid hostaddr=127.0.0.1 dbname=x")
                                     << QStringLiteral("SSL");
    // A name that looks like a loopback address is still a name of the network.
    QTest::newRow("a name beginning 127.") << testServerConnection() + QStringLiteral(" host=127.evil.example hostaddr=127.0.0.1 dbname=x")
                                           << QStringLiteral("SSL");
    // The connect timeout of the program, not the system's minutes.
    QTest::newRow("never answers") << QStringLiteral("host=127.0.0.1 port=SILENT dbname=x password=S3cret-pw") << QStringLiteral("timeout");
    // Notepad writes a byte-order mark: the text after it is read all the same.
    QTest::newRow("byte-order mark") << QStringLiteral("\uFEFF") + testServerConnection() + QStringLiteral(" dbname=postgres")
                                     << QStringLiteral("このプログラムのデータベースではありません");
}

void tst_Server::serverFileErrors()
{
    QFETCH(QString, connection);
    QFETCH(QString, logged);
    ProgramFolder pf(false);
    SilentPort silent;
    writeServerFile(pf, connection.replace(QStringLiteral("SILENT"), QString::number(silent.port())).toUtf8());
    // The start tells the user as for a missing file; the log keeps the server's reason.
    QElapsedTimer timer;
    timer.start();
    Main();
    QVERIFY(timer.elapsed() < 20000);
    // One more line names the server of Revid.server, never its password.
    QCOMPARE(pf.ui().messages.size(), size_t(1));
    const QStringList told = pf.ui().lastText().split(QStringLiteral("\r\n"));
    QCOMPARE(told.size(), 2);
    QCOMPARE(told[0], QStringLiteral("データベースのオープンに失敗しました"));
    QVERIFY2(told[1].startsWith(kServerFileName), qPrintable(told[1]));
    QVERIFY(!gDatabase.isOpen());
    subReleaseRunningLock();
    QFile log(pf.file(QStringLiteral("ErrorLog.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString record = funcFromSjis(log.readAll());
    QVERIFY2(record.contains(QStringLiteral("モジュール名\u3000DaoCommon.bas - OpenDatabase")), qPrintable(record));
    QVERIFY2(record.contains(logged), qPrintable(record));
    QCOMPARE(record.count(QStringLiteral("モジュール名")), 1);
    QVERIFY2(record.count(QStringLiteral("Connection refused")) <= 1, qPrintable(record));
    QVERIFY2(!record.contains(QStringLiteral("S3cret")), qPrintable(record));
    QVERIFY(!pf.ui().lastText().contains(QStringLiteral("S3cret")));
}

void tst_Server::attendanceAddedElsewhereIsUpdated()
{
    ProgramFolder pf;
    const QString sql = QStringLiteral("SELECT 講座出席.* FROM 講座出席 WHERE (講座出席.毎講座ID = 3) AND (講座出席.生徒番号 = 9);");
    Recordset rs = gDatabase.openRecordset(sql, dbOpenDynaset);
    QVERIFY(rs.eof());
    // Another PC stores the same student for the same lesson first.
    Database other;
    QVERIFY(other.openServer(pf.serverConnection()));
    other.execute(QStringLiteral("INSERT INTO 講座出席 (毎講座ID, 生徒番号, 出席フラグ, コメント) VALUES (3, 9, 0, '先')"));
    rs.addNew();
    rs.setField(QStringLiteral("毎講座ID"), 3);
    rs.setField(QStringLiteral("生徒番号"), 9);
    rs.setField(QStringLiteral("出席フラグ"), 1);
    rs.setField(QStringLiteral("コメント"), QStringLiteral("後"));
    QVERIFY(rs.update());
    QCOMPARE(pf.count(QStringLiteral("講座出席")), 1);
    QCOMPARE(pf.scalar(QStringLiteral("SELECT 出席フラグ || コメント FROM 講座出席")), QStringLiteral("1後"));
    // The row read is edited by its lesson and student, so another PC's save in between does not hide it.
    Recordset again = gDatabase.openRecordset(sql, dbOpenDynaset);
    other.execute(QStringLiteral("UPDATE 講座出席 SET 項目1 = 5"));
    again.edit();
    again.setField(QStringLiteral("項目2"), 4);
    QVERIFY(again.update());
    QCOMPARE(pf.scalar(QStringLiteral("SELECT 項目1 || '-' || 項目2 FROM 講座出席")), QStringLiteral("5-4"));
    QVERIFY(pf.ui().messages.empty());
}

void tst_Server::rowDeletedElsewhereIsReportedNotFatal()
{
    ProgramFolder pf;
    pf.exec(QStringLiteral("INSERT INTO 連絡事項 (連絡事項ID, 記入者) VALUES (4, '事務')"));
    Recordset rs = gDatabase.openRecordset(QStringLiteral("連絡事項"), dbOpenTable);
    rs.setIndex(QStringLiteral("PrimaryKey"));
    rs.seek(QStringLiteral("="), 4);
    QVERIFY(!rs.noMatch());
    Database other;
    QVERIFY(other.openServer(pf.serverConnection()));
    other.execute(QStringLiteral("DELETE FROM 連絡事項"));
    rs.edit();
    rs.setField(QStringLiteral("記入者"), QStringLiteral("講師"));
    // The caller learns that nothing was stored and decides what the user sees.
    QVERIFY(!rs.update());
    QVERIFY(pf.ui().messages.empty());
    QCOMPARE(pf.count(QStringLiteral("連絡事項")), 0);
    // The server's own code of a failure travels with it.
    try {
        pf.exec(QStringLiteral("DELETE FROM 無い表"));
        QFAIL("no failure");
    } catch (const DaoError& e) {
        QCOMPARE(e.sqlState(), QStringLiteral("42P01"));
    }
}

void tst_Server::initdbMakesTheDatabaseAndNeverOverwrites()
{
    ProgramFolder pf;
    pf.exec(QStringLiteral("INSERT INTO マスタ学年 VALUES (1, '中1', 0)"));
    QString reason;
    QVERIFY(!funcCreateServerDatabase(pf.serverConnection(), &reason));
    QVERIFY2(reason.contains(QStringLiteral("上書きはしません")), qPrintable(reason));
    QCOMPARE(pf.count(QStringLiteral("マスタ学年")), 1);

    const QString name = QStringLiteral("kaede_new_%1").arg(QCoreApplication::applicationPid());
    const QString connection = testServerConnection() + QStringLiteral(" dbname=") + name;
    // The program's login may not make a database, its owner may; the owner lets the login use the rows.
    QVERIFY(!funcCreateServerDatabase(connection, &reason));
    const QString owner = connection + QStringLiteral(" user=kaede_owner");
    QVERIFY2(funcCreateServerDatabase(owner, &reason), qPrintable(reason));
    QVERIFY2(funcGrantServerAccess(owner, QStringLiteral("kaede_app"), &reason), qPrintable(reason));
    {
        Database made;
        QVERIFY(made.openServer(connection));
        Recordset rs = made.openRecordset(QStringLiteral("SELECT datcollate FROM pg_database WHERE datname = current_database()"),
                                          dbOpenDynaset, dbReadOnly);
        QCOMPARE(rs.field(0).toString(), QStringLiteral("C"));
        Recordset days = made.openRecordset(QStringLiteral("SELECT COUNT(*) FROM マスタ曜日"), dbOpenDynaset, dbReadOnly);
        QCOMPARE(days.field(0).toInt(), 7);
        made.execute(QStringLiteral("DELETE FROM マスタ曜日"));
        // Rows only: the tables stay as the owner made them.
        for (const QString& change : {QStringLiteral("DROP TABLE 生徒台帳"), QStringLiteral("ALTER TABLE 生徒台帳 ADD COLUMN x INTEGER"),
                                      QStringLiteral("CREATE TABLE 別表 (a INTEGER)")})
            QVERIFY_THROWS_EXCEPTION(DaoError, made.execute(change));
    }
    // Only the login may connect to the school's database, no other role of the server.
    execOnTestServer(QStringLiteral("DROP ROLE IF EXISTS kaede_stranger; CREATE ROLE kaede_stranger LOGIN"));
    QVERIFY(!PgEngine::connectAny(connection + QStringLiteral(" user=kaede_stranger")));
    QVERIFY(!funcCreateServerDatabase(owner, &reason));
    dropTestServerDatabase(name);
}

void tst_Server::backupAndRestoreThroughAFile()
{
    ProgramFolder pf;
    pf.exec(QStringLiteral("INSERT INTO 連絡事項 (連絡事項ID, 記入者, コメント) VALUES (1, '事務', '控えに入る ''😀''')"));
    pf.exec(QStringLiteral("INSERT INTO 生徒台帳 (生徒番号, 氏名カナ, 生徒氏名) VALUES (1, 'ｱｵｷ', '青木')"));
    pf.exec(QStringLiteral("INSERT INTO 講座出席 (毎講座ID, 生徒番号, 出席フラグ) VALUES (1, 1, 1)"));
    frmMenu menu;
    QTemporaryDir away;
    const QString saved = away.filePath(QStringLiteral("控え.mdb"));
    pf.ui().saveFileAnswers = {saved};
    menu.imgTool_Click(0);
    QCOMPARE(pf.ui().lastText(), QStringLiteral("バックアップを完了しました。\r\n") + QDir::toNativeSeparators(saved));
    QVERIFY(gDatabase.isServer());
    // An ordinary file of the embedded mode, holding the server's rows and no others.
    QVERIFY(funcIsProgramDatabase(saved));
    {
        Database file;
        QVERIFY(file.open(saved, false));
        Recordset rs = file.openRecordset(QStringLiteral("SELECT (SELECT COUNT(*) FROM 連絡事項) || '|' || (SELECT コメント FROM 連絡事項) "
                                                         "|| '|' || (SELECT COUNT(*) FROM マスタ曜日) || '|' || (SELECT COUNT(*) FROM 講座出席)"),
                                          dbOpenDynaset, dbReadOnly);
        QCOMPARE(rs.field(0).toString(), QStringLiteral("1|控えに入る '😀'|7|1"));
    }

    // Restored after later changes: the file's rows, on every PC, in one step.
    pf.exec(QStringLiteral("INSERT INTO 連絡事項 (連絡事項ID, 記入者) VALUES (2, '後')"));
    pf.exec(QStringLiteral("DELETE FROM 生徒台帳"));
    pf.ui().clear();
    pf.ui().openFileAnswers = {saved};
    pf.ui().answers = {MsgAnswer::Yes, MsgAnswer::No};
    menu.imgTool_Click(1);
    QCOMPARE(pf.ui().messages.size(), size_t(2));
    QCOMPARE(pf.ui().messages[1].icon, MsgIcon::Warning);
    QVERIFY(pf.ui().messages[1].text.contains(QStringLiteral("すべてのパソコン")));
    QCOMPARE(pf.count(QStringLiteral("連絡事項")), 2);   // answered No: nothing changed
    // The owner's password is asked each time; the login's own is not enough.
    pf.ui().clear();
    pf.ui().openFileAnswers = {saved};
    pf.ui().passwordAnswers = {std::nullopt};
    menu.imgTool_Click(1);
    QCOMPARE(pf.ui().passwordRequests.size(), 1);
    QVERIFY(pf.ui().passwordRequests[0].contains(QStringLiteral("kaede_owner")));
    QCOMPARE(pf.count(QStringLiteral("連絡事項")), 2);
    QVERIFY_THROWS_EXCEPTION(DaoError, pf.exec(QStringLiteral("TRUNCATE 連絡事項")));
    pf.ui().clear();
    pf.ui().openFileAnswers = {saved};
    menu.imgTool_Click(1);
    QCOMPARE(pf.ui().lastText(), QStringLiteral("復元を完了しました。"));
    QVERIFY(gDatabase.isServer());
    QCOMPARE(pf.list(QStringLiteral("SELECT 連絡事項ID FROM 連絡事項")), QStringLiteral("1"));
    QCOMPARE(pf.count(QStringLiteral("生徒台帳")), 1);

    // A file of the embedded mode may repeat a lesson's student: the first row, the one it showed, is kept.
    {
        Database file;
        QVERIFY(file.open(saved, false));
        file.execute(QStringLiteral("INSERT INTO 講座出席 (毎講座ID, 生徒番号, 出席フラグ) VALUES (1, 1, 0), (2, 1, 0)"));
    }
    pf.ui().clear();
    pf.ui().openFileAnswers = {saved};
    menu.imgTool_Click(1);
    QCOMPARE(pf.ui().lastText(), QStringLiteral("復元を完了しました。"));
    QCOMPARE(pf.list(QStringLiteral("SELECT 毎講座ID || '-' || 出席フラグ FROM 講座出席 ORDER BY 1")), QStringLiteral("1-1,2-0"));
    // New numbers continue above the restored rows.
    QCOMPARE(funcGetMaxID(QStringLiteral("連絡事項"), QStringLiteral("連絡事項ID")), 1);

    // The server's database does not open again after the restore (Revid.server changed
    // meanwhile): that is told, never 完了 followed by a fault at the next click.
    pf.ui().clear();
    pf.ui().openFileAnswers = {saved};
    pf.ui().onMessage = [&](const RecordedMessage& m) {
        if (m.text.contains(QStringLiteral("すべてのパソコン")))
            writeServerFile(pf, (testServerConnection() + QStringLiteral(" dbname=kaede_none")).toUtf8());
    };
    menu.imgTool_Click(1);
    QCOMPARE(pf.ui().lastText(), QStringLiteral("データベースのオープンに失敗しました"));
    QVERIFY(!gDatabase.isOpen());
}

void tst_Server::backupDuringARestoreReadsAWholeSchool()
{
    ProgramFolder pf;
    pf.exec(QStringLiteral("INSERT INTO 生徒台帳 (生徒番号, 生徒氏名) VALUES (1, '旧')"));
    QTemporaryDir away;
    const QString newSchool = away.filePath(QStringLiteral("新.mdb"));
    QVERIFY(QFile::copy(pristineDatabasePath(), newSchool));
    {
        Database file;
        QVERIFY(file.open(newSchool, false));
        file.execute(QStringLiteral("INSERT INTO 生徒台帳 (生徒番号, 生徒氏名) VALUES (1, '新'), (2, '新')"));
    }
    // The restore lingers over its last table, long after it emptied every table.
    pf.execNative(QStringLiteral("CREATE FUNCTION linger() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN PERFORM pg_sleep(1.5); RETURN NULL; END$$; "
                                 "CREATE TRIGGER linger BEFORE INSERT ON マスタ評価項目 EXECUTE FUNCTION linger()"));
    gDatabase.close();   // the restoring PC's menu has closed its own session
    std::atomic<bool> restored{false};
    std::thread restore([&] {
        try {
            subLoadServerSnapshot(newSchool, pf.serverConnection() + QStringLiteral(" user=kaede_owner"));
            restored = true;
        } catch (const std::exception&) {
        }
    });
    const QString held = QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND mode = 'ExclusiveLock'");
    QElapsedTimer timer;
    timer.start();
    while (serverValue(pf.serverConnection(), held) == QLatin1String("0") && timer.elapsed() < 10000)
        QThread::msleep(20);
    // Another PC takes a backup meanwhile: it holds the restored school whole.
    const QString backup = away.filePath(QStringLiteral("控え.mdb"));
    QString failure;
    try {
        subWriteServerSnapshot(pf.serverConnection(), backup);
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
    }
    restore.join();
    QCOMPARE(failure, QString());
    QVERIFY(restored);
    Database file;
    QVERIFY(file.open(backup, false));
    Recordset rs = file.openRecordset(QStringLiteral("SELECT (SELECT group_concat(生徒氏名) FROM 生徒台帳) || '|' || (SELECT COUNT(*) FROM マスタ曜日)"),
                                      dbOpenDynaset, dbReadOnly);
    QCOMPARE(rs.field(0).toString(), QStringLiteral("新,新|7"));

    // Data that is no school is never written as a backup, nor reported as one.
    pf.execNative(QStringLiteral("DELETE FROM マスタ曜日"));
    QVERIFY(OpenDatabase(false, pf.databasePath()));
    frmMenu menu;
    const QString refused = away.filePath(QStringLiteral("空.mdb"));
    pf.ui().saveFileAnswers = {refused};
    menu.imgTool_Click(0);
    QCOMPARE(pf.ui().lastText(), QStringLiteral("バックアップに失敗しました。\r\n") + kNoSchoolText);
    QCOMPARE(pf.ui().messages.back().icon, MsgIcon::Warning);
    QVERIFY(!QFile::exists(refused));
    QVERIFY(gDatabase.isServer());

    // A server that cannot be reached for the backup: said so, with the detail in the log only.
    writeServerFile(pf, QByteArrayLiteral("host=127.0.0.1 port=1 dbname=x connect_timeout=2"));
    pf.ui().saveFileAnswers = {refused};
    menu.imgTool_Click(0);
    QCOMPARE(pf.ui().lastText(), QStringLiteral("バックアップに失敗しました。\r\nサーバーに接続できません。ネットワークを確認してください。"));
    QVERIFY(QFile::exists(pf.file(QStringLiteral("ErrorLog.txt"))));
    QVERIFY(gDatabase.isServer());
}

void tst_Server::restoreAndInitializationWaitForEveryOtherPc()
{
    ProgramFolder pf;
    QTemporaryDir away;
    const QString saved = savedSchool(pf, away);
    pf.exec(QStringLiteral("INSERT INTO 連絡事項 (連絡事項ID, 記入者) VALUES (2, '後')"));
    frmMenu menu;
    const auto restore = [&] {
        pf.ui().clear();
        pf.ui().openFileAnswers = {saved};
        menu.imgTool_Click(1);
        return pf.ui().lastText();
    };
    const auto initialize = [&] {
        pf.ui().clear();
        frm初期化 window;
        window.findChild<QCheckBox*>(QStringLiteral("chkClear_2"))->setChecked(true);
        window.cmdOK_Click();
        return pf.ui().lastText();
    };
    // While this PC chooses its backup file, it still counts as running: no restore begins elsewhere.
    bool refused = false;
    pf.ui().onFileDialog = [&] {
        try {
            subLoadServerSnapshot(saved, pf.serverConnection() + QStringLiteral(" user=kaede_owner"));
        } catch (const OthersAtWork&) {
            refused = true;
        }
    };
    pf.ui().saveFileAnswers = {away.filePath(QStringLiteral("次.mdb"))};
    menu.imgTool_Click(0);
    pf.ui().onFileDialog = nullptr;
    QVERIFY(refused);
    // Another PC runs the program: neither goes ahead, and this PC works on.
    auto other = std::make_unique<Database>();
    QVERIFY(other->openServer(pf.serverConnection()));
    QCOMPARE(restore(), kOthersAtWorkText);
    QCOMPARE(initialize(), kOthersAtWorkText);
    QVERIFY(gDatabase.isServer());
    QCOMPARE(pf.list(QStringLiteral("SELECT 連絡事項ID FROM 連絡事項 ORDER BY 1")), QStringLiteral("1,2"));
    // Once it has ended, both do.
    other.reset();
    QCOMPARE(restore(), QStringLiteral("復元を完了しました。"));
    QCOMPARE(pf.list(QStringLiteral("SELECT 連絡事項ID FROM 連絡事項")), QStringLiteral("1"));
    QCOMPARE(initialize(), QStringLiteral("データの初期化が終了しました。"));
    QCOMPARE(pf.count(QStringLiteral("連絡事項")), 0);
}

void tst_Server::typedTextNeverChangesAStatement_data()
{
    QTest::addColumn<bool>("inServerFile");
    QTest::newRow("the server's setting") << false;
    QTest::newRow("Revid.server's options") << true;
}

void tst_Server::typedTextNeverChangesAStatement()
{
    QFETCH(bool, inServerFile);
    ProgramFolder pf(false);
    // With this off, a backslash would end a quoted value.
    if (inServerFile)
        writeServerFile(pf, (pf.serverConnection() + QStringLiteral(" options='-c standard_conforming_strings=off'")).toUtf8());
    else
        execOnTestServer(QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off").arg(pf.serverDatabase()));
    QVERIFY(OpenDatabase(false, pf.databasePath()));
    pf.exec(QStringLiteral("INSERT INTO 生徒台帳 (生徒番号, 生徒氏名) VALUES (1, '秘密')"));
    const QString typed = QStringLiteral("\\',0),(99,(SELECT string_agg(生徒氏名,chr(44)) FROM 生徒台帳),0)--");
    for (int id : {1, 2}) {
        // The master window's statement, once more on a connection made again.
        pf.exec(QStringLiteral("INSERT INTO マスタ学年 VALUES (%1, '%2', 0)").arg(id).arg(funcSqlQuote(typed)));
        execOnTestServer(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1' AND pid <> pg_backend_pid()")
                             .arg(pf.serverDatabase()));
        QThread::msleep(200);
    }
    QCOMPARE(pf.count(QStringLiteral("マスタ学年")), 2);
    QCOMPARE(pf.count(QStringLiteral("マスタ学年"), QStringLiteral("学年名 = '") + funcSqlQuote(typed) + QLatin1Char('\'')), 2);
}

void tst_Server::aStoppedServerFailsTheTransaction()
{
    ProgramFolder pf;
    // The server's own limit of a statement, from Revid.server: the wait ends soon after it.
    Database db;
    QVERIFY(db.openServer(pf.serverConnection() + QStringLiteral(" options='-c statement_timeout=1s'")));
    const pid_t server = db.openRecordset(QStringLiteral("SELECT pg_backend_pid()"), dbOpenDynaset, dbReadOnly).field(0).toInt();
    QElapsedTimer timer;
    timer.start();
    {
        Transaction t(db);
        db.execute(QStringLiteral("INSERT INTO 連絡事項 (連絡事項ID, 記入者) VALUES (1, '前')"));
        QCOMPARE(kill(server, SIGSTOP), 0);
        const std::unique_ptr<const pid_t, void (*)(const pid_t*)> resumed(&server, [](const pid_t* p) { kill(*p, SIGCONT); });
        QVERIFY_THROWS_EXCEPTION(DaoError, db.execute(QStringLiteral("INSERT INTO 連絡事項 (連絡事項ID, 記入者) VALUES (2, '後')")));
        // Nothing is reported as stored after the connection is made again.
        QVERIFY_THROWS_EXCEPTION(DaoError, t.commit());
    }
    QVERIFY(timer.elapsed() < 30000);
    Recordset rs = db.openRecordset(QStringLiteral("SELECT COUNT(*) FROM 連絡事項"), dbOpenDynaset, dbReadOnly);
    QCOMPARE(rs.field(0).toInt(), 0);
}

void tst_Server::noticesEndByTheServersDay()
{
    // A server whose day is not this PC's: of the two zones a day apart, one differs.
    QByteArray zone;
    QDate serverDay;
    for (const QByteArray& name : {QByteArray("Etc/GMT-14"), QByteArray("Etc/GMT+12")}) {
        serverDay = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(name)).date();
        zone = name;
        if (serverDay != QDate::currentDate())
            break;
    }
    ProgramFolder pf(false);
    execOnTestServer(QStringLiteral("ALTER DATABASE %1 SET timezone = '%2'").arg(pf.serverDatabase(), QString::fromLatin1(zone)));
    QVERIFY(OpenDatabase(false, pf.databasePath()));
    pf.exec(QStringLiteral("INSERT INTO 連絡事項 VALUES (1, '%1', '%1', 1, '前日まで', ''), (2, '%2', '%2', 1, '当日まで', '')")
                .arg(funcDateText(serverDay.addDays(-1)), funcDateText(serverDay)));
    frmMenu menu;
    QCOMPARE(pf.list(QStringLiteral("SELECT 記入者 FROM 連絡事項")), QStringLiteral("当日まで"));
    QCOMPARE(menu.findChild<QListWidget*>(QStringLiteral("lstRenraku"))->count(), 1);
}

void tst_Server::aStalledSaveKeepsTheWindow_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("cancelAfter");
    QTest::newRow("the statement's limit") << QStringLiteral(" options='-c statement_timeout=3s'") << -1;
    QTest::newRow("キャンセル") << QString() << 2500;
}

void tst_Server::aStalledSaveKeepsTheWindow()
{
    QFETCH(QString, options);
    QFETCH(int, cancelAfter);
    ProgramFolder pf(false);
    writeServerFile(pf, (pf.serverConnection() + options).toUtf8());
    QVERIFY(OpenDatabase(false, pf.databasePath()));
    pf.exec(QStringLiteral("INSERT INTO 連絡事項 VALUES (1, '2030/01/01', '2030/12/31', 1, '事務', '前')"));
    // Another PC holds the row, as a save that never ends would.
    Database other;
    QVERIFY(other.openServer(pf.serverConnection()));
    std::optional<Transaction> holding(std::in_place, other);
    other.execute(QStringLiteral("UPDATE 連絡事項 SET 記入者 = 記入者"));

    frm連絡事項編集 editor(Syori::Edit, 1);
    editor.show();
    auto* text = editor.findChild<QPlainTextEdit*>(QStringLiteral("txtRenraku"));
    text->setPlainText(QStringLiteral("入力した連絡"));
    pf.ui().cancelServerWaitAfter = cancelAfter;
    QElapsedTimer timer;
    timer.start();
    editor.cmdOK_Click();
    QVERIFY(timer.elapsed() < 12000);
    // Told in the office's words; the window and what was typed stay; nothing is stored.
    QCOMPARE(pf.ui().texts(), QStringList{kServerUnavailableSaveText});
    QVERIFY(editor.isVisible());
    QVERIFY(!editor.propOK());
    QCOMPARE(text->toPlainText(), QStringLiteral("入力した連絡"));
    QCOMPARE(pf.ui().serverWaits.size(), size_t(1));
    QVERIFY(pf.ui().serverWaits[0] >= 2000);
    QCOMPARE(pf.ui().serverWaitsEnded, 1);
    // The detail is for the log only.
    QFile log(pf.file(QStringLiteral("ErrorLog.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString record = funcFromSjis(log.readAll());
    QVERIFY2(record.contains(QStringLiteral("frm連絡事項編集 - cmdOK_Click")) && record.contains(QStringLiteral("連絡事項")), qPrintable(record));

    // Once the row is free, the same window saves what was typed.
    holding.reset();
    pf.ui().clear();
    pf.ui().cancelServerWaitAfter = -1;
    editor.cmdOK_Click();
    QVERIFY(editor.propOK());
    QVERIFY(pf.ui().messages.empty());
    QCOMPARE(pf.scalar(QStringLiteral("SELECT コメント FROM 連絡事項")), QStringLiteral("入力した連絡"));
}

void tst_Server::aStalledPanelKeepsTheStudentShown()
{
    ProgramFolder pf(false);
    writeServerFile(pf, (pf.serverConnection() + QStringLiteral(" options='-c statement_timeout=2s'")).toUtf8());
    QVERIFY(OpenDatabase(false, pf.databasePath()));
    pf.exec(QStringLiteral("INSERT INTO 毎講座履歴 (毎講座ID, 講座日, 曜日ID, 受講人数) VALUES (5, '2026/04/08', 3, 2)"));
    pf.exec(QStringLiteral("INSERT INTO 生徒台帳 (生徒番号, 氏名カナ, 生徒氏名) VALUES (1, 'ｱｵｷ', '青木'), (2, 'ｲﾄｳ', '伊藤')"));
    pf.exec(QStringLiteral("INSERT INTO 講座出席 (毎講座ID, 生徒番号, 出席フラグ, コメント) VALUES (5, 1, 1, '前'), (5, 2, 1, '')"));
    frm講座情報詳細 w(Syori::Edit, 5);
    w.show();
    auto* list = w.findChild<QTreeWidget*>(QStringLiteral("lvList"));
    auto* comment = w.findChild<QLineEdit*>(QStringLiteral("txtコメント"));
    list->setCurrentItem(list->topLevelItem(0));
    comment->setText(QStringLiteral("途中"));
    // Another PC holds the student's row while this one moves on and then closes.
    Database other;
    QVERIFY(other.openServer(pf.serverConnection()));
    std::optional<Transaction> holding(std::in_place, other);
    other.execute(QStringLiteral("UPDATE 講座出席 SET コメント = コメント WHERE 生徒番号 = 1"));
    list->setCurrentItem(list->topLevelItem(1));
    QCoreApplication::processEvents();
    QCOMPARE(list->currentItem(), list->topLevelItem(0));
    w.reject();
    QCOMPARE(pf.ui().texts(), QStringList(2, kServerUnavailableSaveText));
    QVERIFY(w.isVisible());
    QCOMPARE(comment->text(), QStringLiteral("途中"));
    // Once the row is free, closing stores what was typed.
    holding.reset();
    w.reject();
    QVERIFY(!w.isVisible());
    QCOMPARE(pf.scalar(QStringLiteral("SELECT コメント FROM 講座出席 WHERE 生徒番号 = 1")), QStringLiteral("途中"));
}

void tst_Server::aReconnectAfterARestoreEndsTheProgram()
{
    ProgramFolder pf;
    QTemporaryDir away;
    const QString saved = savedSchool(pf, away);
    const QString owner = pf.serverConnection() + QStringLiteral(" user=kaede_owner");
    const auto write = [&](int id) {
        guarded(QStringLiteral("tst_Server - write"), [&] {
            pf.exec(QStringLiteral("INSERT INTO 連絡事項 (連絡事項ID, 記入者) VALUES (%1, '旧')").arg(id));
        });
    };
    // The server restarts: this PC joins again before its next statement, so no restore begins elsewhere.
    restartTestServer();
    write(2);
    QVERIFY_THROWS_EXCEPTION(OthersAtWork, subLoadServerSnapshot(saved, owner));
    QVERIFY(pf.ui().messages.empty());

    // It restarts again and another PC restores before this one says a word: its next
    // statement writes nothing and the program ends.
    restartTestServer();
    subLoadServerSnapshot(saved, owner);
    try {
        write(3);
        QFAIL("the program went on");
    } catch (const ProgramEnded& ended) {
        QCOMPARE(ended.exitCode, 0);
    }
    QCOMPARE(pf.ui().texts(), QStringList{kDataReplacedText});
    QCOMPARE(serverValue(pf.serverConnection(), QStringLiteral("SELECT string_agg(記入者, ',') FROM 連絡事項")), QStringLiteral("控え"));
}

void tst_Server::restoreRoundTripKeepsEveryTable()
{
    // A file school with empty texts beside missing ones in every kind of column.
    QTemporaryDir away;
    const QString school = away.filePath(QStringLiteral("学校.mdb"));
    QVERIFY(QFile::copy(pristineDatabasePath(), school));
    {
        Database file;
        QVERIFY(file.open(school, false));
        file.execute(QStringLiteral("INSERT INTO 生徒台帳 (生徒番号, 氏名カナ, 生徒氏名, 電話, 備考, 性別) VALUES (1, 'ｱｵｷ', '青木', '', NULL, 1), (2, '', '', NULL, '', NULL)"));
        file.execute(QStringLiteral("INSERT INTO 毎講座履歴 (毎講座ID, 講座日, 単元, 講座内容, 宿題, コメント) VALUES (1, '2030/04/01', '', NULL, '', 'x')"));
        file.execute(QStringLiteral("INSERT INTO 講座出席 (毎講座ID, 生徒番号, 出席フラグ, コメント) VALUES (1, 1, 1, ''), (1, 2, 0, NULL)"));
        file.execute(QStringLiteral("INSERT INTO 連絡事項 VALUES (1, '2030/01/01', '2030/12/31', 1, '', '')"));
        file.execute(QStringLiteral("INSERT INTO マスタ学校 VALUES (1, '', 0)"));
    }
    ProgramFolder pf;
    gDatabase.close();
    subLoadServerSnapshot(school, pf.serverConnection() + QStringLiteral(" user=kaede_owner"));
    const QString back = away.filePath(QStringLiteral("戻り.mdb"));
    subWriteServerSnapshot(pf.serverConnection(), back);
    // Every row of every table, each value quoted so that '' and NULL differ.
    const auto rows = [](const QString& path, const QString& table) {
        Database file;
        if (!file.open(path, false))
            return QStringList{QStringLiteral("cannot open")};
        QStringList quoted;
        for (const QString& column : file.columnsOf(table))
            quoted << QStringLiteral("quote(%1)").arg(funcQuoteName(column));
        Recordset rs = file.openRecordset(QStringLiteral("SELECT ") + quoted.join(QStringLiteral("||'|'||")) + QStringLiteral(" FROM ")
                                              + funcQuoteName(table) + QStringLiteral(" ORDER BY 1"),
                                          dbOpenDynaset, dbReadOnly);
        QStringList out;
        for (; !rs.eof(); rs.moveNext())
            out << rs.field(0).toString();
        return out;
    };
    for (const QString& table : funcProgramTables())
        QCOMPARE(rows(back, table), rows(school, table));
    QVERIFY(rows(back, QStringLiteral("生徒台帳")).join(QString()).contains(QStringLiteral("''")));
}

void tst_Server::importToolTellsAServerLostMidway()
{
    ProgramFolder pf;
    // The server is lost after the first student is written.
    pf.execNative(QStringLiteral("CREATE FUNCTION lost() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; END$$; "
                                 "CREATE TRIGGER lost AFTER INSERT ON 生徒台帳 FOR EACH ROW EXECUTE FUNCTION lost()"));
    const QString ledger = pf.file(QStringLiteral("台帳.csv"));
    QFile csv(ledger);
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write(QStringLiteral("氏名,フリガナ\n新井 一,あらい はじめ\n井上 二,いのうえ じろう\n").toUtf8());
    csv.close();
    QProcess tool;
    tool.start(QStringLiteral(KAEDE_IMPORT_TOOL), {QStringLiteral("--server-file"), pf.file(kServerFileName), ledger, QStringLiteral("--commit")});
    QVERIFY(tool.waitForFinished(60000));
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    QCOMPARE(tool.exitCode(), 2);
    QVERIFY2(said.contains(QStringLiteral("サーバーとの接続が切れた")) && said.contains(QStringLiteral("何も登録していません")), qPrintable(said));
    QCOMPARE(pf.count(QStringLiteral("生徒台帳")), 0);
}

QTEST_MAIN(tst_Server)
#include "tst_Server.moc"
