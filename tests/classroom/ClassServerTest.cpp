#include "classroom/ClassServer.h"
#include "app/AvilumaDlg.h"
#include "classroom/ClassBoard.h"
#include "classroom/ClassLink.h"
#include "classroom/ClassSender.h"
#include "platform/DialogTemplate.h"
#include "platform/Translation.h"
#include "platform/UiThread.h"
#include "records/Outbox.h"
#include "records/ScoreSheet.h"
#include "sim/DroneWindow.h"
#include "sim/FlightLoop.h"
#include "sim/SimDrone.h"
#include "support/ModalPlayer.h"
#include "support/PgServer.h"
#include "support/ProgramFolder.h"
#include "support/SimulatedMachine.h"
#include "support/TestSupport.h"
#include "windows/DlgClass.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <chrono>
#include <random>
#include <thread>

// The tests restart the server (fork and exec through QProcess) while senders' threads run; under
// ThreadSanitizer, which otherwise ends a program that forks with threads running.
extern "C" const char* __tsan_default_options() {
    return "die_after_fork=0";
}

namespace {

using namespace std::chrono_literals;

GameRecord Game(int n, int total = 27, GameMode mode = GameMode::Level) {
    GameRecord game;
    game.mode = mode;
    game.level = mode == GameMode::Level ? 1 + n % 10 : 0;
    game.started = QDateTime(QDate(2026, 12, 8), QTime(9, 0), QTimeZone(3600)).addSecs(60 * n);
    game.ended = game.started.addSecs(30);
    game.passed = true;
    game.total = total;
    game.attempts = {AttemptRecord{1, 1, 10000, AttemptEnd::Level, 1.2f, static_cast<float>(total) + 0.4f, 200, 1200,
                                   {{100, 3.0f, -1.0f, 0.0f}}}};
    game.attemptCount = 1;
    return game;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// One server for the suite; each test its own database, set up as a coach would, and a PC's login.
class ClassServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new CPgServer;
        if (!s_server->Start(&s_why)) {
            delete s_server;
            s_server = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        if (s_server == nullptr)
            GTEST_SKIP() << qPrintable(s_why);
        m_database = QStringLiteral("class_%1").arg(++s_count);
        ASSERT_TRUE(s_server->Psql(QStringLiteral("CREATE DATABASE %1").arg(m_database)));
        CClassConnection admin(s_server->Connection(QStringLiteral("aviluma_admin"), m_database));
        QString why;
        ASSERT_TRUE(admin.Open(&why)) << qPrintable(why);
        ASSERT_TRUE(admin.Init(&why)) << qPrintable(why);
        s_server->Psql(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'room1') "
                                      "THEN CREATE ROLE room1 LOGIN IN ROLE aviluma_pc; END IF; END $$"));
        m_settings = {s_server->Connection(QStringLiteral("room1"), m_database), QStringLiteral("3班"),
                      QStringLiteral("A07")};
    }
    QString Count(const QString& what = QStringLiteral("count(*)")) const {
        return s_server->Psql(QStringLiteral("SELECT %1 FROM games").arg(what), m_database).value_or(QStringLiteral("?"));
    }
    void Queue(int games, int from = 0) {
        for (int n = from; n < from + games; ++n)
            ASSERT_FALSE(WriteOutboxGame(Game(n), m_settings, QStringLiteral("张三")).isEmpty());
    }

    static inline CPgServer* s_server = nullptr;
    static inline QString s_why;
    static inline int s_count = 0;
    CProgramFolder m_folder;
    QString m_database;
    ClassSettings m_settings;
};

TEST(ClassConnection, ConnectionTextsReadAsLibpqReadsThemAndNeverHoldAPassword) {
    const auto parsed = ParseConnection(QStringLiteral("host=10.0.0.2 port=5433 dbname='class room' user=pc\\1"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->at(QStringLiteral("dbname")), QStringLiteral("class room"));
    EXPECT_EQ(parsed->at(QStringLiteral("port")), QStringLiteral("5433"));
    const auto uri = ParseConnection(QStringLiteral("postgresql://pc@server:6000/league?sslmode=require"));
    ASSERT_TRUE(uri);
    EXPECT_EQ(uri->at(QStringLiteral("host")), QStringLiteral("server"));
    EXPECT_EQ(uri->at(QStringLiteral("dbname")), QStringLiteral("league"));
    EXPECT_EQ(uri->at(QStringLiteral("sslmode")), QStringLiteral("require"));
    QString why;
    EXPECT_FALSE(ParseConnection(QStringLiteral("host=a password=secret"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("~/.pgpass")));
    EXPECT_FALSE(ParseConnection(QStringLiteral("postgresql://pc:secret@server/db"), &why));
    EXPECT_FALSE(ParseConnection(QStringLiteral("host"), &why));
}

// A password the "班级" dialog keeps goes to libpq's own file, private, one entry per server and login.
TEST(ClassConnection, APasswordIsKeptInPgpassOnlyAndReplacedNotRepeated) {
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral(".pgpass"));
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("elsewhere:5432:db:u:keep\n");
    other.close();
    QString why;
    const QString connection = QStringLiteral("host=10.0.0.2 dbname=league user=room1");
    ASSERT_TRUE(StorePassword(path, connection, QStringLiteral("old"), &why)) << qPrintable(why);
    ASSERT_TRUE(StorePassword(path, connection, QStringLiteral("a:b\\c"), &why)) << qPrintable(why);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("elsewhere:5432:db:u:keep\n10.0.0.2:5432:league:room1:a\\:b\\\\c\n"));
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_FALSE(StorePassword(path, QStringLiteral("host=a password=x"), QStringLiteral("p"), &why));
}

// A PC inserts games and nothing else; a game sent twice is there once; a total its attempts do not
// add up to is refused; init again changes nothing.
TEST_F(ClassServer, APcOnlyAddsGamesOnceEachAndAForgedTotalIsRefused) {
    CClassConnection admin(s_server->Connection(QStringLiteral("aviluma_admin"), m_database));
    QString why;
    ASSERT_TRUE(admin.Open(&why));
    EXPECT_TRUE(admin.Init(&why)) << qPrintable(why);

    Queue(1);
    const std::optional<OutboxGame> queued = ReadOutboxGame(OutboxFolder() + QLatin1Char('/') + OutboxFiles()[0]);
    ASSERT_TRUE(queued);
    CClassConnection pc(m_settings.connection);
    ASSERT_TRUE(pc.Open(&why)) << qPrintable(why);
    EXPECT_EQ(pc.Send(*queued, &why), CClassConnection::Upload::Sent) << qPrintable(why);
    EXPECT_EQ(pc.Send(*queued, &why), CClassConnection::Upload::Sent) << qPrintable(why);
    EXPECT_EQ(Count(), QStringLiteral("1"));
    EXPECT_EQ(Count(QStringLiteral("class || '|' || seat || '|' || player || '|' || mode || '|' || total || '|' || "
                                   "jsonb_array_length(attempts)")),
              QStringLiteral("3班|A07|张三|level|27|1"));

    QSqlQuery query(pc.Database());
    EXPECT_FALSE(query.exec(QStringLiteral("UPDATE games SET total = 99")));
    EXPECT_TRUE(query.lastError().databaseText().contains(QLatin1String("permission denied")));
    EXPECT_FALSE(query.exec(QStringLiteral("DELETE FROM games")));
    EXPECT_EQ(Count(), QStringLiteral("1"));

    // Only a coach removes a game, with a reason, and it is kept.
    EXPECT_FALSE(pc.RemoveGame(queued->id, QStringLiteral("test"), &why));
    EXPECT_EQ(why, QStringLiteral("这个用户没有权限：上传成绩需要 aviluma_pc 角色，删除成绩需要 aviluma_coach 角色。"));
    ASSERT_TRUE(s_server->Psql(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'coach') "
                                              "THEN CREATE ROLE coach LOGIN IN ROLE aviluma_coach; END IF; END $$")));
    CClassConnection coach(s_server->Connection(QStringLiteral("coach"), m_database));
    ASSERT_TRUE(coach.Open(&why)) << qPrintable(why);
    EXPECT_FALSE(coach.RemoveGame(queued->id, QStringLiteral(" "), &why));
    ASSERT_TRUE(coach.RemoveGame(queued->id, QStringLiteral("飞错了座位"), &why)) << qPrintable(why);
    EXPECT_FALSE(coach.RemoveGame(queued->id, QStringLiteral("again"), &why));
    EXPECT_EQ(Count(), QStringLiteral("0"));
    EXPECT_EQ(s_server->Psql(QStringLiteral("SELECT reason || '|' || removed_by || '|' || (game->>'total') FROM removed_games"),
                             m_database)
                  .value_or(QString()),
              QStringLiteral("飞错了座位|coach|27"));
    // A PC that sends it again does not bring it back.
    ASSERT_EQ(pc.Send(*queued, &why), CClassConnection::Upload::Sent);
    EXPECT_EQ(Count(), QStringLiteral("0"));

    OutboxGame forged = *queued;
    forged.id = QStringLiteral("8b1f6a52-3c59-4a8e-9a3e-2f2f1d7c0a11");
    forged.game.total = 99;
    EXPECT_EQ(pc.Send(forged, &why), CClassConnection::Upload::Refused);
    EXPECT_EQ(Count(), QStringLiteral("0"));
}

// A coach who gives each class its own login: it reads and sends the games of its class only, while
// a shared PC login still sees every class.
TEST_F(ClassServer, AClassLoginSeesAndSendsOnlyItsOwnClass) {
    CClassConnection admin(s_server->Connection(QStringLiteral("aviluma_admin"), m_database));
    QString why;
    ASSERT_TRUE(admin.Open(&why));
    ASSERT_TRUE(admin.AddClassLogin(QStringLiteral("room3"), QStringLiteral("3班"), &why)) << qPrintable(why);
    ASSERT_TRUE(admin.AddClassLogin(QStringLiteral("Room \"4\""), QStringLiteral("4班"), &why)) << qPrintable(why);
    Queue(1);
    m_settings.className = QStringLiteral("4班");
    Queue(1, 1);
    const QStringList files = OutboxFiles();
    const std::optional<OutboxGame> third = ReadOutboxGame(OutboxFolder() + QLatin1Char('/') + files[0]);
    const std::optional<OutboxGame> fourth = ReadOutboxGame(OutboxFolder() + QLatin1Char('/') + files[1]);
    ASSERT_TRUE(third && fourth);
    CClassConnection room3(s_server->Connection(QStringLiteral("room3"), m_database));
    CClassConnection room4(s_server->Connection(QStringLiteral("Room \"4\""), m_database));
    ASSERT_TRUE(room3.Open(&why) && room4.Open(&why)) << qPrintable(why);
    EXPECT_EQ(room4.Send(*third, &why), CClassConnection::Upload::Failed);
    EXPECT_EQ(why, QStringLiteral("这个用户只能上传自己班级的成绩：请检查班级名称。"));
    EXPECT_EQ(room3.Send(*third, &why), CClassConnection::Upload::Sent) << qPrintable(why);
    EXPECT_EQ(room4.Send(*fourth, &why), CClassConnection::Upload::Sent) << qPrintable(why);
    for (const auto& [connection, className, games] : {std::tuple{&room3, QStringLiteral("3班"), 1},
                                                       std::tuple{&room3, QStringLiteral("4班"), 0},
                                                       std::tuple{&room4, QStringLiteral("4班"), 1}}) {
        const std::optional<BoardData> board = ReadBoard(*connection, className, BoardPeriod::All, &why);
        ASSERT_TRUE(board) << qPrintable(why);
        EXPECT_EQ(board->recent.size(), games) << qPrintable(className);
    }
    CClassConnection shared(s_server->Connection(QStringLiteral("room1"), m_database));
    ASSERT_TRUE(shared.Open(&why));
    QSqlQuery query(shared.Database());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM games")) && query.next());
    EXPECT_EQ(query.value(0).toInt(), 2);
}

// 50 games sent while the server is killed and started again at random moments: each arrives once,
// in the order played, and the outbox ends empty.
TEST_F(ClassServer, EveryGameArrivesOnceThroughKilledAndRestartedServers) {
    Queue(50);
    CClassSender sender(m_settings, {}, 20ms);
    std::mt19937 random(7);
    for (int kill = 0; kill < 5; ++kill) {
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 150));
        s_server->Kill();
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 100));
        ASSERT_TRUE(s_server->Restart());
        sender.Wake();
    }
    ASSERT_TRUE(WaitUntil([] { return OutboxFiles().isEmpty(); }, 60s)) << OutboxFiles().size() << " left";
    EXPECT_EQ(Count(QStringLiteral("count(*) || '|' || count(DISTINCT id)")), QStringLiteral("50|50"));
    // Sent one at a time, oldest first: received in the order played.
    EXPECT_EQ(s_server->Psql(QStringLiteral("SELECT count(*) FROM (SELECT started < lag(started) OVER (ORDER BY "
                                            "received, started) AS back FROM games) s WHERE back"),
                             m_database)
                  .value_or(QStringLiteral("?")),
              QStringLiteral("0"));
}

// The server down for 20 games: the status says so and keeps them; once it is up they all arrive.
// Two senders on one outbox (two games started on one data folder) add none twice.
TEST_F(ClassServer, GamesWaitForAServerThatIsDownAndTwoSendersAddNoneTwice) {
    s_server->Stop();
    Queue(20);
    {
        CClassSender first(m_settings, {}, 20ms);
        CClassSender second(m_settings, {}, 20ms);
        ASSERT_TRUE(WaitUntil([&] { return !first.Status().lastError.isEmpty(); }, 20s));
        EXPECT_EQ(first.Status().waiting, 20);
        EXPECT_FALSE(first.Status().connected);
        EXPECT_EQ(first.Status().lastError, QStringLiteral("连不上服务器：请检查地址、端口和网络。"));
        EXPECT_EQ(OutboxFiles().size(), 20);
        ASSERT_TRUE(s_server->Restart());
        ASSERT_TRUE(WaitUntil([] { return OutboxFiles().isEmpty(); }, 60s));
        EXPECT_TRUE(WaitUntil([&] { return first.Status().lastError.isEmpty() || second.Status().lastError.isEmpty(); }, 5s));
    }
    EXPECT_EQ(Count(QStringLiteral("count(*) || '|' || count(DISTINCT id)")), QStringLiteral("20|20"));
}

// A whole level through the main window while the server is stopped dead (SIGSTOP: connections
// taken, nothing answered): the game plays as ever, the class line says the game waits (never
// "connected"), and the game goes once the server runs again.
TEST_F(ClassServer, AStoppedServerHoldsUpNoPartOfALevelGame) {
    OffscreenApp();
    CUiThread::Attach();
    const auto detach = qScopeGuard([] { CUiThread::Detach(); });
    CSimulatedMachine machine(true);
    QString why;
    ASSERT_TRUE(WriteClassSettings(m_settings, &why)) << qPrintable(why);
    CAvilumaDlg main;
    main.Open();
    const auto classLine = [&] { return main.m_stcClass ? main.m_stcClass->text() : QString(); };
    CClassLink link([&main](const ClassStatus& status) { main.ShowClassStatus(status); }, 2s);
    ASSERT_TRUE(CUiThread::WaitFor([&] { return classLine() == QStringLiteral("班级：已连接"); }, 10s));

    s_server->Pause(true);
    const auto resume = qScopeGuard([] { s_server->Pause(false); });
    CSimDrone drone;
    ASSERT_TRUE(drone.Start());
    main.m_btnConnect->click();
    ASSERT_TRUE(CUiThread::WaitFor([&] { return main.m_link.State() == LinkState::Good; }, 10s));
    // The UI thread's longest stretch without a turn of its event loop, for the record.
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.restart());
    });
    sinceTick.start();
    probe.start(5);
    bool passed = false;
    CModalPlayer player;
    player.When<CDlgMap>([](CDlgMap& map) { map.m_btnLevels[0]->click(); });
    player.When<CDlgRun>([&](CDlgRun& run) { run.m_btnStart->click(); });
    // Waited for from the event loop, so the probe sees the game's own stretches only.
    player.Then([&] { return !main.m_dlgMap.m_dlgRun.Playing(); }, [&] {
        passed = main.m_dlgMap.m_dlgRun.m_stcRecord[2]->Text() == kLevelPassedText;
        main.m_dlgMap.m_dlgRun.m_btnClose->click();
    });
    player.When<CDlgMap>([](CDlgMap& map) { map.m_btnClose->click(); });
    main.m_btnLevel->click();
    probe.stop();
    std::printf("the UI thread's longest stretch while a level was played to a stopped server: %lld ms\n",
                static_cast<long long>(longest));
    EXPECT_TRUE(passed);
    EXPECT_EQ(OutboxFiles().size(), 1);
    EXPECT_TRUE(CUiThread::WaitFor([&] { return classLine() == QStringLiteral("班级：1 局等待上传"); }, 5s))
        << qPrintable(classLine());
    // The sender's call to the silent server is cut off: the line tells why on hover.
    EXPECT_TRUE(CUiThread::WaitFor([&] { return !main.m_stcClass->toolTip().isEmpty(); }, 10s)) << qPrintable(classLine());

    s_server->Pause(false);
    EXPECT_TRUE(CUiThread::WaitFor([&] { return classLine() == QStringLiteral("班级：已连接"); }, 30s))
        << qPrintable(classLine());
    EXPECT_EQ(Count(), QStringLiteral("1"));
    EXPECT_TRUE(OutboxFiles().isEmpty());
    main.Shutdown();
}

// What a coach reads for the usual mistakes; nothing is sent and the outbox keeps the game.
TEST_F(ClassServer, WrongSettingsAreToldPlainlyAndTheGameWaits) {
    Queue(1);
    const std::optional<OutboxGame> queued = ReadOutboxGame(OutboxFolder() + QLatin1Char('/') + OutboxFiles()[0]);
    ASSERT_TRUE(queued);
    QString why;
    CClassConnection noDatabase(s_server->Connection(QStringLiteral("room1"), QStringLiteral("no_such_class")));
    EXPECT_FALSE(noDatabase.Open(&why));
    EXPECT_EQ(why, QStringLiteral("服务器上没有这个数据库。"));
    CClassConnection noUser(s_server->Connection(QStringLiteral("nobody_here"), m_database));
    EXPECT_FALSE(noUser.Open(&why));
    EXPECT_EQ(why, QStringLiteral("服务器上没有这个用户。"));

    CClassConnection notOurs(s_server->Connection(QStringLiteral("aviluma_admin"), QStringLiteral("postgres")));
    ASSERT_TRUE(notOurs.Open(&why));
    EXPECT_EQ(notOurs.Send(*queued, &why), CClassConnection::Upload::Failed);
    EXPECT_EQ(why, QStringLiteral("这个数据库还没有为 Aviluma 设置：请教练运行 aviluma-class init。"));

    ASSERT_TRUE(s_server->Psql(QStringLiteral("INSERT INTO schema_version VALUES (%1)").arg(kClassSchemaVersion + 1), m_database));
    CClassConnection newer(m_settings.connection);
    ASSERT_TRUE(newer.Open(&why));
    EXPECT_EQ(newer.Send(*queued, &why), CClassConnection::Upload::Failed);
    EXPECT_TRUE(why.contains(QStringLiteral("比本程序新"))) << qPrintable(why);
    EXPECT_EQ(Count(), QStringLiteral("0"));
    EXPECT_EQ(OutboxFiles().size(), 1);
}

// The coach's board: the same player on two PCs is one player, the period counts, a new game shows
// within a second of its arrival (LISTEN/NOTIFY), and the queries can use the indexes.
TEST_F(ClassServer, TheBoardFollowsNewGamesLiveAndCountsOnePlayerAcrossPcs) {
    QApplication& app = OffscreenApp();
    (void)app;
    const auto send = [&](const GameRecord& game, const QString& seat, const QString& player) {
        ClassSettings settings = m_settings;
        settings.seat = seat;
        ASSERT_FALSE(WriteOutboxGame(game, settings, player).isEmpty());
    };
    GameRecord old = Game(1, 80);
    old.started = QDateTime::currentDateTime().addDays(-40);
    old.ended = old.started.addSecs(30);
    send(old, QStringLiteral("A01"), QStringLiteral("Ann"));
    const QDateTime midnight = QDate::currentDate().startOfDay();
    GameRecord lastNight = Game(1, 70);
    lastNight.started = midnight.addSecs(-2 * 3600);
    lastNight.ended = lastNight.started.addSecs(30);
    send(lastNight, QStringLiteral("A01"), QStringLiteral("Ann"));
    GameRecord now = Game(1, 40);
    now.started = std::max(QDateTime::currentDateTime().addSecs(-60), midnight);
    now.ended = now.started.addSecs(30);
    send(now, QStringLiteral("A01"), QStringLiteral("Ann"));
    GameRecord other = now;
    other.total = 60;
    other.attempts[0].points = 60.2f;
    send(other, QStringLiteral("B02"), QStringLiteral("Ann")); // the same student at another PC
    {
        CClassSender sender(m_settings, {}, 20ms);
        ASSERT_TRUE(WaitUntil([] { return OutboxFiles().isEmpty(); }, 20s));
    }

    // No periodic refresh: only the server's notification can bring the new game. The coach's session
    // keeps its server's time zone, far from this PC's: today is still this PC's today.
    CBoardFeed feed(s_server->Connection(QStringLiteral("aviluma_admin"), m_database) +
                        QStringLiteral(" options='-c TimeZone=Pacific/Kiritimati'"),
                    m_settings.className, 0, 1s);
    QString why;
    ASSERT_TRUE(feed.Open(&why)) << qPrintable(why);
    ASSERT_EQ(feed.Data().levelBests.size(), 1u) << qPrintable(feed.LastError()); // today: one player, her best
    EXPECT_EQ(feed.Data().levelBests[0].player, QStringLiteral("Ann"));
    EXPECT_EQ(feed.Data().levelBests[0].total, 60);
    EXPECT_EQ(feed.Data().seatsSeen, (QStringList{QStringLiteral("A01"), QStringLiteral("B02")}));
    feed.SetPeriod(BoardPeriod::All);
    ASSERT_EQ(feed.Data().levelBests.size(), 1u);
    EXPECT_EQ(feed.Data().levelBests[0].total, 80);

    int changes = 0;
    feed.onChanged = [&] { ++changes; };
    GameRecord wild = Game(3, 33, GameMode::Wild);
    wild.started = QDateTime::currentDateTime();
    wild.ended = wild.started.addSecs(30);
    send(wild, QStringLiteral("C03"), QString());
    QElapsedTimer shown;
    shown.start();
    CClassSender sender(m_settings, {}, 20ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !feed.Data().wildTop.empty(); }, 10000));
    EXPECT_GE(changes, 1);
    EXPECT_EQ(feed.Data().wildTop[0].player, QStringLiteral("C03")); // no player, no name: the seat
    EXPECT_EQ(feed.Data().recent.front().mode, QStringLiteral("wild"));
    std::printf("a new game on the board after %lld ms\n", static_cast<long long>(shown.elapsed()));

    // As a PC's login, through the row-level security of its class.
    ASSERT_TRUE(s_server->Psql(QStringLiteral("INSERT INTO class_logins VALUES ('room1', '3班')"), m_database));
    const QString plan = s_server->Psql(QStringLiteral("SET ROLE room1; SET enable_seqscan = off; EXPLAIN SELECT * FROM games WHERE "
                                                       "class = '3班' AND mode = 'wild' ORDER BY total DESC LIMIT 10"),
                                        m_database)
                             .value_or(QString());
    // With sequential scans priced out, a plan still scanning the table has no index to use.
    EXPECT_TRUE(plan.contains(QLatin1String("Index")) && !plan.contains(QLatin1String("Seq Scan"))) << qPrintable(plan);
    const QByteArray csv = BoardCsv(feed.Data());
    EXPECT_TRUE(csv.startsWith(SheetBytes(QStringLiteral("榜单,关卡,玩家,总分,座位,开始时间"))));
    EXPECT_TRUE(csv.contains(SheetBytes(QStringLiteral("狂野模式前十,,C03,33,C03,")).chopped(2)));

    // A server that stops answering holds a refresh up for the limit only; the board comes back by itself.
    s_server->Pause(true);
    feed.Refresh();
    EXPECT_EQ(feed.LastError(), QStringLiteral("服务器 1 秒没有回应。"));
    s_server->Pause(false);
    feed.Refresh();
    EXPECT_EQ(feed.LastError(), QString());
    EXPECT_EQ(feed.Data().wildTop.size(), 1u);

    // All the games of a period, one line each, in the order played.
    CClassConnection coach(s_server->Connection(QStringLiteral("aviluma_admin"), m_database) +
                           QStringLiteral(" options='-c TimeZone=Pacific/Kiritimati'"));
    ASSERT_TRUE(coach.Open(&why));
    const std::optional<QByteArray> today = GamesCsv(coach, m_settings.className, BoardPeriod::Today, &why);
    ASSERT_TRUE(today) << qPrintable(why);
    const QList<QByteArray> lines = today->split('\n');
    ASSERT_EQ(lines.size(), 5); // the header, three games, and the end of the last line
    EXPECT_TRUE(lines[0].startsWith(SheetBytes(QStringLiteral("编号,座位,玩家,姓名,模式,关卡,方式,开始时间")).chopped(2)));
    EXPECT_TRUE(today->contains(SheetBytes(QStringLiteral(",A01,Ann,,闯关,2,,")).chopped(2)));
    EXPECT_TRUE(today->contains(SheetBytes(QStringLiteral(",B02,Ann,,闯关,2,,")).chopped(2)));
    EXPECT_TRUE(today->contains(SheetBytes(QStringLiteral(",完成,通过,60,60.2,")).chopped(2)));
    EXPECT_EQ(GamesCsv(coach, m_settings.className, BoardPeriod::All, &why)->count('\n'), 6);
}

// What window shows in words, in each of its layouts: its title, labels, buttons, boxes, lists and
// table heads, and the names a screen reader reads for its controls. A control without a name goes to
// unnamed.
QStringList ShownTexts(QWidget& window, QStringList* unnamed) {
    QStringList texts{window.windowTitle()};
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // The parts of a spin box, a list or a table are not controls of their own.
        if (qobject_cast<QScrollBar*>(widget) != nullptr ||
            qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) != nullptr ||
            qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr ||
            qobject_cast<QAbstractItemView*>(widget->parentWidget()) != nullptr)
            continue;
        if (const auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        if (const auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        if (const auto* box = qobject_cast<QGroupBox*>(widget))
            texts << box->title();
        if (const auto* list = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
        if (const auto* edit = qobject_cast<QLineEdit*>(widget))
            texts << edit->placeholderText();
        if (const auto* table = qobject_cast<QTableWidget*>(widget))
            for (int column = 0; column < table->columnCount(); ++column)
                texts << table->horizontalHeaderItem(column)->text();
        if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
            qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QAbstractSlider*>(widget) ||
            qobject_cast<QLineEdit*>(widget) || qobject_cast<QTableWidget*>(widget)) {
            const QString name = QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
            if (name.trimmed().isEmpty())
                *unnamed << QStringLiteral("%1 in %2")
                                .arg(QLatin1String(widget->metaObject()->className()), window.windowTitle());
            texts << name;
        }
    }
    texts.removeAll(QString());
    return texts;
}

// The coach's board, the class dialog and the simulated drone's window read English with the English
// translation, their controls named for a screen reader in English too; in Chinese they keep their
// source texts byte for byte.
TEST(ClassWindows, ReadEnglishWithTheTranslationAndTheSourceTextsInChinese) {
    QApplication& app = OffscreenApp();
    (void)app;
    CProgramFolder folder;
    const auto removeLanguage = qScopeGuard([] { RemoveLanguage(); });
    const QRegularExpression chinese(
        QStringLiteral("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    for (const Language language : {Language::English, Language::Chinese}) {
        SCOPED_TRACE(qPrintable(LanguageCode(language)));
        ASSERT_TRUE(InstallLanguage(language));
        CBoardFeed feed(QString(), QStringLiteral("7B"), 0);
        const std::unique_ptr<QWidget> board = MakeBoardWindow(feed);
        board->resize(1280, 720);
        board->show();
        CDlgClass classroom;
        classroom.show();
        CSimDrone drone(SimOptions{.bRegister = false});
        CFlightLoop loop(drone, 1);
        CDroneWindow pilot(drone, loop, folder.FilePath(QStringLiteral("drone.cfg")));
        pilot.show();
        QStringList unnamed;
        QStringList texts;
        for (QWidget* window : std::initializer_list<QWidget*>{board.get(), &classroom, &pilot})
            texts << ShownTexts(*window, &unnamed);
        EXPECT_TRUE(unnamed.isEmpty()) << qPrintable(unnamed.join(QLatin1Char('\n')));
        EXPECT_EQ(board->width(), 1280); // nothing asks for more room than the board's usual size
        // The drone's window beside the game: at full size on a wide screen, compact on a small one.
        EXPECT_FALSE(
            PlaceDroneWindow(QRect(0, 0, 1920, 1048), pilot.FullSize(), pilot.CompactSize()).compact);
        QRect game(QPoint(), kFullWindowSize);
        game.moveCenter(QRect(0, 0, 1366, 736).center());
        EXPECT_FALSE(PlaceDroneWindow(QRect(0, 0, 1366, 736), pilot.FullSize(), pilot.CompactSize())
                         .frame.intersects(game));
        if (language == Language::English) {
            EXPECT_TRUE(texts.filter(chinese).isEmpty())
                << qPrintable(texts.filter(chinese).join(QLatin1Char('\n')));
            EXPECT_EQ(board->windowTitle(), QStringLiteral("Aviluma—Class board: 7B"));
            EXPECT_EQ(classroom.windowTitle(), QStringLiteral("Class"));
            EXPECT_EQ(pilot.windowTitle(), QStringLiteral("Aviluma simulated drone"));
            EXPECT_EQ(ClassErrorText(QStringLiteral("FATAL:  database \"x\" does not exist")),
                      QStringLiteral("The server has no such database."));
        } else {
            EXPECT_EQ(board->windowTitle().toUtf8(), QByteArray("Aviluma—班级成绩榜：7B"));
            EXPECT_EQ(classroom.windowTitle().toUtf8(), QByteArray("班级"));
            EXPECT_EQ(pilot.windowTitle().toUtf8(), QByteArray("Aviluma 模拟无人机"));
            EXPECT_TRUE(texts.contains(QStringLiteral("最近 10 分钟没有座位上传成绩")));
            EXPECT_TRUE(texts.contains(QStringLiteral("测试连接(&T)")));
        }
    }
}

} // namespace
