// Start-up from the command line, and the two ways the program ends.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QToolButton>

#include "app/command_line.h"
#include "window_test_support.h"

using namespace qm;
using namespace qm::test;

class WindowStartupTest : public QObject {
  Q_OBJECT

 private slots:
  void Arguments_data();
  void Arguments();
  void TimeOptionsInSeconds();
  void VelocityOptions();
  void RunOptions();
  void RunsJoinAtStartAndFromTheMenu();
  void HelpFromTheProgram();
  void TerrainFirstThenFrames();
  void StartupErrorsAreShown();
  void ACacheFolderNotUsedIsSaidInTheStatusBar();
  void EndingReleasesEverything_data();
  void EndingReleasesEverything();
};

void WindowStartupTest::Arguments_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("help");
  QTest::addColumn<QString>("terrain");  // "-" for none
  QTest::addColumn<QStringList>("frames");
  QTest::addColumn<bool>("error");
  QTest::newRow("none") << QStringList{} << false << "-" << QStringList{} << false;
  QTest::newRow("frames") << QStringList{"a", "b"} << false << "-" << QStringList{"a", "b"}
                          << false;
  QTest::newRow("terrain and frames")
      << QStringList{"a", "--dem", "d", "b"} << false << "d" << QStringList{"a", "b"} << false;
  QTest::newRow("terrain joined") << QStringList{"--dem=d"} << false << "d" << QStringList{}
                                  << false;
  QTest::newRow("help") << QStringList{"--help"} << true << "-" << QStringList{} << false;
  QTest::newRow("short help") << QStringList{"-h", "a"} << true << "-" << QStringList{"a"} << false;
  QTest::newRow("version") << QStringList{"--version"} << false << "-" << QStringList{} << false;
  QTest::newRow("after --") << QStringList{"--", "--dem", "-x"} << false << "-"
                            << QStringList{"--dem", "-x"} << false;
  QTest::newRow("stdin-like name") << QStringList{"-"} << false << "-" << QStringList{"-"} << false;
  QTest::newRow("terrain missing") << QStringList{"--dem"} << false << "-" << QStringList{} << true;
  QTest::newRow("cache memory") << QStringList{"--cache-memory", "250M", "a"} << false << "-"
                                << QStringList{"a"} << false;
  QTest::newRow("cache memory joined")
      << QStringList{"--cache-memory=2G"} << false << "-" << QStringList{} << false;
  QTest::newRow("cache memory not a size")
      << QStringList{"--cache-memory=lots"} << false << "-" << QStringList{} << true;
  QTest::newRow("cache memory missing")
      << QStringList{"--cache-memory"} << false << "-" << QStringList{} << true;
  QTest::newRow("time unit") << QStringList{"--time-unit", "min", "a"} << false << "-"
                             << QStringList{"a"} << false;
  QTest::newRow("time step joined")
      << QStringList{"--time-step=300s"} << false << "-" << QStringList{} << false;
  QTest::newRow("time unit not a unit")
      << QStringList{"--time-unit", "hours"} << false << "-" << QStringList{} << true;
  QTest::newRow("time step without a unit")
      << QStringList{"--time-step=300"} << false << "-" << QStringList{} << true;
  QTest::newRow("time unit and step")
      << QStringList{"--time-unit=s", "--time-step=5min"} << false << "-" << QStringList{} << true;
  QTest::newRow("time step missing")
      << QStringList{"--time-step"} << false << "-" << QStringList{} << true;
  QTest::newRow("unknown option") << QStringList{"--fast", "a"} << false << "-" << QStringList{}
                                  << true;
}

void WindowStartupTest::Arguments() {
  QFETCH(QStringList, arguments);
  QFETCH(bool, help);
  QFETCH(QString, terrain);
  QFETCH(QStringList, frames);
  QFETCH(bool, error);
  StartupFiles files = ParseCommandLine(arguments);
  QCOMPARE(files.Help, help);
  QCOMPARE(files.Terrain.value_or(QStringLiteral("-")), terrain);
  QCOMPARE(files.Frames, frames);
  QCOMPARE(!files.Error.isEmpty(), error);
}

// The time options reach the settings in seconds, and a refusal says why.
void WindowStartupTest::TimeOptionsInSeconds() {
  StartupFiles unit = ParseCommandLine({"--time-unit=h", "a"});
  QCOMPARE(unit.Time.unitSeconds, std::optional<double>(3600.0));
  QCOMPARE(unit.Time.stepSeconds, std::optional<double>());
  StartupFiles step = ParseCommandLine({"--time-step", "5 min"});
  QCOMPARE(step.Time.stepSeconds, std::optional<double>(300.0));
  QCOMPARE(ParseCommandLine({"--time-unit", "hours"}).Error,
           QStringLiteral("The option --time-unit needs s, min, h or d, not 'hours'"));
}

// Arrows, the debris factor and the class scheme of the readout's hazard.
void WindowStartupTest::VelocityOptions() {
  const StartupFiles none = ParseCommandLine({"a"});
  QVERIFY(!none.Arrows);
  QCOMPARE(none.DebrisFactor, 1.0);
  QCOMPARE(none.Hazard, HazardScheme::Uk);
  const StartupFiles given =
      ParseCommandLine({"--arrows", "--debris-factor=0.5", "--hazard-classes", "arr", "a"});
  QVERIFY(given.Error.isEmpty());
  QVERIFY(given.Arrows);
  QCOMPARE(given.DebrisFactor, 0.5);
  QCOMPARE(given.Hazard, HazardScheme::Arr);
  QCOMPARE(given.Frames, QStringList{"a"});
  for (const QStringList& wrong :
       {QStringList{"--debris-factor", "-1"}, QStringList{"--debris-factor=x"},
        QStringList{"--debris-factor"}, QStringList{"--hazard-classes", "us"}})
    QVERIFY2(!ParseCommandLine(wrong).Error.isEmpty(), qPrintable(wrong.join(' ')));
}

// Each --run starts the files of one run; files before any --run are the first.
void WindowStartupTest::RunOptions() {
  const struct {
    QStringList arguments;
    QStringList frames;
    QList<QStringList> more;
    bool error;
  } cases[] = {
      {{"a", "b"}, {"a", "b"}, {}, false},
      {{"--run", "a", "b", "--run", "c"}, {"a", "b"}, {{"c"}}, false},
      {{"x", "--run", "a", "--dem", "d", "b", "--run", "c"}, {"x"}, {{"a", "b"}, {"c"}}, false},
      {{"--run"}, {}, {}, true},
      {{"a", "--run"}, {}, {}, true},
      {{"--run", "--run", "a"}, {}, {}, true},
  };
  for (const auto& c : cases) {
    const StartupFiles files = ParseCommandLine(c.arguments);
    const QString name = c.arguments.join(u' ');
    QVERIFY2(files.Error.isEmpty() != c.error, qPrintable(name));
    if (c.error) {
      QCOMPARE(files.Error, QStringLiteral("The option --run needs the frame files of a run"));
      continue;
    }
    QCOMPARE(files.Frames, c.frames);
    QCOMPARE(files.MoreRuns, c.more);
  }
}

// The runs after the first join beside it, at start and through File > Add
// Run; the window keeps showing the first, and a run that cannot join is
// named in a message and changes nothing.
void WindowStartupTest::RunsJoinAtStartAndFromTheMenu() {
  GridFolder base, scheme, broken;
  const QStringList first = ThreeFrames(base);
  const QStringList second = ThreeFrames(scheme);
  TestWindow w;
  w.Win->OpenAtStart(std::nullopt, first);
  w.Win->AddRunsAtStart({second});
  QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
  const Workspace& ws = w.Win->Sequence();
  QCOMPARE(ws.RunCount(), 2);
  QCOMPARE(ws.RunName(1), QFileInfo(scheme.Folder()).fileName().toStdString());
  QCOMPARE(w.ListItems(), first);

  const QStringList third = {broken.Write("h1.asc", GridText(2, 1, {1.0, 0.0})),
                             broken.Path("gone.asc")};
  const Snapshot before = TakeSnapshot(w);
  w.Chooser->Frames.push_back(third);
  w.Win->AddRun1->trigger();
  QCOMPARE(w.Messages.size(), 1);
  QVERIFY2(w.Messages[0].contains(QStringLiteral("gone.asc")), qPrintable(w.Messages[0]));
  QCOMPARE(ws.RunCount(), 2);
  QCOMPARE(TakeSnapshot(w), before);

  w.Chooser->Frames.push_back(ThreeFrames(broken));
  w.Win->AddRun1->trigger();
  QCOMPARE(ws.RunCount(), 3);
  QCOMPARE(ws.FrameCount(2), 3);
  QCOMPARE(w.ListItems(), first);

  // Refresh reads every run again.
  scheme.Write("h2.asc", GridText(2, 1, {7.0, 0.0}));
  w.Win->RefreshBtn->click();
  QVERIFY2(w.Messages.size() == 1, qPrintable(w.Messages.join(u'\n')));
  QCOMPARE(ws.PictureOf(1, 1).h->At(0, 0), 7.0f);
}

// --help names every option the viewer takes; --version needs no display.
void WindowStartupTest::HelpFromTheProgram() {
  const auto run = [](const QString& option) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QM_PROGRAM), {option});
    if (!program.waitForFinished() || program.exitStatus() != QProcess::NormalExit ||
        program.exitCode() != 0)
      return QString();
    return QString::fromLocal8Bit(program.readAllStandardOutput());
  };
  const QString help = run(QStringLiteral("--help"));
  QVERIFY2(help.startsWith(QStringLiteral("Usage: quillmere [--dem FILE]")), qPrintable(help));
  for (const char* option : {"--dem", "--variable", "--cache-memory", "--time-unit", "--time-step",
                             "--follow", "--settle", "--arrows", "--debris-factor",
                             "--hazard-classes", "--run", "--help", "--version", "FRAME-FILE"})
    QVERIFY2(help.contains(QLatin1String(option)), option);
  QCOMPARE(run(QStringLiteral("--version")), QStringLiteral("quillmere " QM_VERSION "\n"));
}

// Relative names are taken from the current folder and listed in full.
void WindowStartupTest::TerrainFirstThenFrames() {
  GridFolder folder;
  folder.Write("dem.asc", GridText(2, 1, {10, 20}));
  QString b = folder.Write("b.asc", GridText(2, 1, {2, 0}));
  QString a = folder.Write("a.asc", GridText(2, 1, {1, 0}));
  QString previous = QDir::currentPath();
  QDir::setCurrent(folder.Folder());
  TestWindow w;
  w.Win->OpenAtStart(QStringLiteral("dem.asc"), {"b.asc", "a.asc"});
  QDir::setCurrent(previous);
  QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
  QVERIFY(w.Win->Sequence().HasTerrain());
  QVERIFY(!w.Win->Sequence().TerrainOnly());
  QCOMPARE(w.ListItems(), QStringList({a, b}));
  QVERIFY(!w.Win->PanelText(0).isEmpty());
  QVERIFY(!w.Win->PanelText(1).isEmpty());
  w.Win->LoadDEM->trigger();  // the dialog starts where the frames were
  QCOMPARE(w.Chooser->StartFolders, QStringList{folder.Folder()});
}

void WindowStartupTest::StartupErrorsAreShown() {
  GridFolder folder;
  TestWindow w;
  QString frame = folder.Write("a.asc", GridText(2, 1, {1, 0}));
  w.Win->OpenAtStart(folder.Path("nothing.asc"), {frame, folder.Path("gone.asc")});
  QCOMPARE(w.Messages.size(), 2);
  QVERIFY(w.Messages[0].contains(QStringLiteral("nothing.asc")));
  QVERIFY(w.Messages[1].contains(QStringLiteral("gone.asc")));
  QVERIFY(!w.Win->Sequence().HasFrames());
  QVERIFY(w.Win->isVisible());
}

// A link planted as the cache folder: the window says so, and runs on.
void WindowStartupTest::ACacheFolderNotUsedIsSaidInTheStatusBar() {
  GridFolder folder;
  QVERIFY(QDir(folder.Folder()).mkdir(QStringLiteral("elsewhere")));
  QVERIFY(QFile::link(folder.Path("elsewhere"), folder.Path("quillmere")));
  const QByteArray saved = qgetenv("XDG_CACHE_HOME");
  qputenv("XDG_CACHE_HOME", folder.Folder().toUtf8());
  TestWindow w;
  qputenv("XDG_CACHE_HOME", saved);
  QCOMPARE(w.Win->CacheStatus->text(), QStringLiteral("the cache folder ") +
                                           folder.Path("quillmere") +
                                           QStringLiteral(" is not used: it is a link; frames "
                                                          "are read from their files."));
  QVERIFY(!w.Win->CacheStatus->isHidden());
  w.Win->OpenAtStart(std::nullopt, {folder.Write("a.asc", GridText(2, 1, {1, 0}))});
  QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
  QVERIFY(QDir(folder.Path("elsewhere")).isEmpty());
}

void WindowStartupTest::EndingReleasesEverything_data() {
  QTest::addColumn<bool>("byExit");
  QTest::newRow("File > Exit") << true;
  QTest::newRow("closing the window") << false;
}

void WindowStartupTest::EndingReleasesEverything() {
  QFETCH(bool, byExit);
  GridFolder folder;
  TestWindow w;
  w.LoadTerrain(folder.Write("dem.asc", GridText(2, 1, {10, 20})));
  w.Open({folder.Write("a.asc", GridText(2, 1, {1, 0})),
          folder.Write("b.asc", GridText(2, 1, {2, 0}))});
  w.Win->FwdBtn->click();
  if (byExit) {
    w.Win->Exit1->trigger();
  } else {
    w.Win->close();
  }
  QVERIFY(!w.Win->isVisible());
  QCOMPARE(w.Win->FileListBox->count(), 0);
  QCOMPARE(w.Win->Sequence().FrameCount(), 0);
  QVERIFY(!w.Win->Cursor().Picture());
  QVERIFY(!w.Win->Sequence().HasTerrain());
  QVERIFY(!w.Win->MainImage->Image());
  QVERIFY(w.Messages.isEmpty());
}

QTEST_MAIN(WindowStartupTest)
#include "window_startup_test.moc"
