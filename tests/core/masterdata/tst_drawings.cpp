// Drawing library: stored files, the record's rules, moves, batch loading and
// the temporary files drawings are opened from.
#include "masterdata/drawings.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace hl;

namespace {
// An administrator: the rights are not what these tests are about.
const Session kOperator{0, QStringLiteral("张伟"), QStringLiteral("01"), QString(), true};

// Every byte value, zeros among them, and more than one buffer's worth.
QByteArray binaryBytes()
{
    // The eight leading bytes include zeros, so the length is passed explicitly; without it the
    // constructor would stop at the first zero byte.
    QByteArray b("\0PK\x03\x04\0\0\xff", 8);
    // Appends 70000 bytes cycling through 0..255 (i % 256), so the payload is 70008 bytes, above
    // 65536, with every byte value present about 273 times.
    for (int i = 0; i < 70000; ++i)
        b.append(char(i % 256));
    return b;
}
}  // namespace

using hl::test::failure;

// Each slot gets a fresh database and an empty temporary folder from init, and cleanup drops both,
// so no slot sees another's rows or fixture files.
class TstDrawings : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    std::unique_ptr<QTemporaryDir> files;

    void addItem(qint64 id, const QString& code, const QString& name)
    {
        // Items go straight into JC_WPINFO with WP_NO "P<id>"; WP_CCBM is the code a drawing of
        // that item is expected to take.
        db->exec(QStringLiteral("INSERT INTO JC_WPINFO (ID, WP_NO, WP_MC, WP_CCBM) VALUES (?, ?, ?, ?)"),
                 {id, QStringLiteral("P%1").arg(id), name, code});
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(files->path()).filePath(name);
        QFile f(path);
        // write returns the count actually written, so a short write counts as failure; qFatal
        // ends the whole run, since every later comparison would rest on a broken fixture.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write fixture");
        return path;
    }
    qint64 addDrawing(const QString& number, const QString& parent, qint64 item, const QString& mark = QString(),
                      const QString& code = QString())
    {
        // The form is opened under the given parent code and saved with nullptr bytes, meaning no
        // stored file; mark and code stay null unless passed in.
        DrawingForm f = NewDrawingForm(*db, parent);
        f.number = number;
        f.itemId = item;
        f.mark = mark;
        f.code = code;
        return SaveDrawing(*db, kOperator, f, nullptr);
    }
    QString column(qint64 id, const QString& col)
    {
        // The column name is spliced into the SQL text, so only fixed names from these slots
        // belong there; a NULL value comes back as an empty string.
        return db->scalar(QStringLiteral("SELECT %1 FROM JC_TXGLK WHERE ID = ?").arg(col), {id}).toString();
    }
    qint64 rows() { return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_TXGLK")); }

private slots:
    void init()
    {
        // Codes 00001 and 00002 sit at the top and 0000100001 is the child of 00001, so moves and
        // tree lists can span two levels.
        db = test::fresh();
        files = std::make_unique<QTemporaryDir>();
        addItem(1, QStringLiteral("00001"), QStringLiteral("电机"));
        addItem(2, QStringLiteral("0000100001"), QStringLiteral("转子"));
        addItem(3, QStringLiteral("00002"), QStringLiteral("泵"));
    }
    void cleanup()
    {
        db.reset();
        files.reset();
    }

    // Each payload must come back byte for byte: binary over 65536 bytes with zeros, an empty
    // file, and CRLF text with non-ASCII characters.
    void bytesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("binary with zero bytes") << binaryBytes();
        // An empty file must still be found and read back as zero bytes, not treated as a drawing
        // without file.
        QTest::newRow("empty file") << QByteArray("", 0);
        QTest::newRow("text") << QByteArray("图纸 A-100\r\n");
    }
    void bytesRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        DrawingForm f = NewDrawingForm(*db, QStringLiteral("00000"));
        f.number = QStringLiteral("A-100");
        f.extension = QStringLiteral(".dwg");
        f.itemId = 2;
        // SaveDrawingWithFile reads the bytes from disk itself; the returned ID is the key
        // ReadStoredDrawing takes.
        const qint64 id = SaveDrawingWithFile(*db, kOperator, f, writeFile(QStringLiteral("A-100.dwg"), bytes));
        StoredDrawing s = ReadStoredDrawing(*db, id);
        QVERIFY(s.found);
        QCOMPARE(s.bytes, bytes);
        QCOMPARE(s.extension, QStringLiteral(".dwg"));

        // A new drawing files under its item's code, takes its name and the operator as maker.
        const DrawingForm back = LoadDrawingForm(*db, id);
        // The code is item 2's WP_CCBM, not the parent code 00000 the form was opened under.
        QCOMPARE(back.code, QStringLiteral("0000100001"));
        QCOMPARE(back.itemName, QStringLiteral("转子"));
        QCOMPARE(back.maker, kOperator.name);
        QCOMPARE(back.status, QStringLiteral("受控"));
        // Compared with the server's date, so the result does not depend on the test machine's
        // clock.
        QCOMPARE(back.date, db->serverDate());

        // Editing without a file keeps the stored one; with a file replaces it.
        DrawingForm edit = back;
        edit.number = QStringLiteral("A-100B");
        SaveDrawing(*db, kOperator, edit, nullptr);
        QCOMPARE(ReadStoredDrawing(*db, id).bytes, bytes);
        edit = LoadDrawingForm(*db, id);  // opened again: a saved form is stale
        const QByteArray other("\0\0\x01", 3);
        SaveDrawing(*db, kOperator, edit, &other);
        QCOMPARE(ReadStoredDrawing(*db, id).bytes, other);
        // Still one row: both edits updated the drawing in place instead of inserting another.
        QCOMPARE(rows(), 1);
    }

    void saveRefusals()
    {
        // Item 0 counts as no item chosen, while 99 matches none of the three items made in init.
        QCOMPARE(failure([&] { addDrawing(QStringLiteral("X"), QStringLiteral("00000"), 0); }), QStringLiteral("当前物料编号不能为空"));
        QCOMPARE(failure([&] { addDrawing(QStringLiteral("X"), QStringLiteral("00000"), 99); }), QStringLiteral("当前物料编号不存在"));
        // Only the prefix of the missing-file message is checked, since more text follows it.
        QVERIFY(failure([&] {
                    SaveDrawingWithFile(*db, kOperator, NewDrawingForm(*db, QStringLiteral("00000")), files->filePath(QStringLiteral("missing.dwg")));
                }).startsWith(QStringLiteral("文件无法读取")));
        QCOMPARE(rows(), 0);
    }

    void rowAndBytesTogether()
    {
        // The database refuses every write of a stored file from now on.
        if (db->engine() == Engine::PostgreSQL) {
            // The triggers fire only on an UPDATE that sets fn, yet even a new drawing saved with
            // bytes fails below, so the bytes are written by an update after the row itself.
            db->execRaw(QStringLiteral("CREATE FUNCTION refuse_fn() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'fn refused'; END $$ "
                                       "LANGUAGE plpgsql"));
            db->execRaw(QStringLiteral("CREATE TRIGGER refuse_fn BEFORE UPDATE OF fn ON JC_TXGLK FOR EACH ROW EXECUTE FUNCTION refuse_fn()"));
        } else {
            // The other engine's trigger cancels the update with RAISE(ABORT, ...) and the given
            // text.
            db->execRaw(QStringLiteral("CREATE TRIGGER refuse_fn BEFORE UPDATE OF fn ON JC_TXGLK BEGIN SELECT RAISE(ABORT, 'fn refused'); END"));
        }
        DrawingForm f = NewDrawingForm(*db, QStringLiteral("00000"));
        f.number = QStringLiteral("A-100");
        f.itemId = 1;
        const QByteArray bytes = binaryBytes();
        QVERIFY(failure([&] { SaveDrawing(*db, kOperator, f, &bytes); }).contains(QStringLiteral("fn refused")));
        // Zero rows: the insert that came before the refused fn update was undone with it, so no
        // drawing is left without the file it was saved with.
        QCOMPARE(rows(), 0);

        // Without a file the row is written (the record never touches fn) ...
        const qint64 id = SaveDrawing(*db, kOperator, f, nullptr);
        // ... and an edit whose file fails leaves the row as it was.
        DrawingForm edit = LoadDrawingForm(*db, id);
        edit.number = QStringLiteral("A-200");
        QVERIFY(!failure([&] { SaveDrawing(*db, kOperator, edit, &bytes); }).isEmpty());
        // txmc still holds A-100: the refused file write took the edited number down with it.
        QCOMPARE(column(id, QStringLiteral("txmc")), QStringLiteral("A-100"));
        QVERIFY(!ReadStoredDrawing(*db, id).found);
    }

    void deleteGuard()
    {
        // A node (mark "*") for item 1, whose code 00001 is the parent code of the child drawing
        // added next.
        const qint64 node = addDrawing(QStringLiteral("电机总图"), QStringLiteral("00000"), 1, QStringLiteral("*"));
        const qint64 child = addDrawing(QStringLiteral("转子图"), QStringLiteral("00001"), 2);
        QCOMPARE(failure([&] { DeleteDrawing(*db, kOperator, node); }), QStringLiteral("有下级节点，故不能删除!!!"));
        // Another drawing of the same item holds the code: the children keep their parent.
        const qint64 twin = addDrawing(QStringLiteral("电机外形图"), QStringLiteral("00000"), 1);
        // Now allowed: the twin is another drawing of item 1, so code 00001 still exists among
        // drawings and the child keeps a parent.
        DeleteDrawing(*db, kOperator, node);
        // The twin is the last drawing carrying 00001, so it stays refused until the child is
        // gone.
        QCOMPARE(failure([&] { DeleteDrawing(*db, kOperator, twin); }), QStringLiteral("有下级节点，故不能删除!!!"));
        DeleteDrawing(*db, kOperator, child);
        DeleteDrawing(*db, kOperator, twin);
        QCOMPARE(rows(), 0);
    }

    void cancelApproval_data()
    {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<int>("approved");
        QTest::addColumn<QString>("refusal");
        // Only an approved plain drawing succeeds; an unapproved drawing or an approved node is
        // refused with the text in the last column.
        QTest::newRow("approved drawing") << QString() << 1 << QString();
        QTest::newRow("not approved") << QString() << 0 << QStringLiteral("此单已经取消审核了，故不能再次取消审核");
        QTest::newRow("approved node") << QStringLiteral("*") << 1 << QStringLiteral("有节点的不能操作");
    }
    void cancelApproval()
    {
        QFETCH(QString, mark);
        QFETCH(int, approved);
        QFETCH(QString, refusal);
        const qint64 id = addDrawing(QStringLiteral("A-100"), QStringLiteral("00000"), 1, mark);
        // shzt is set directly so the starting state does not depend on an approval call.
        db->exec(QStringLiteral("UPDATE JC_TXGLK SET shzt = ? WHERE ID = ?"), {approved, id});
        QCOMPARE(failure([&] { CancelDrawingApproval(*db, kOperator, id); }), refusal);
        // On success shzt drops to 0; on refusal it keeps the value set above.
        QCOMPARE(db->queryInt(QStringLiteral("SELECT shzt FROM JC_TXGLK WHERE ID = ?"), {id}), refusal.isEmpty() ? 0 : approved);
    }

    void statusChange()
    {
        const qint64 id = addDrawing(QStringLiteral("A-100"), QStringLiteral("00000"), 1);
        SetDrawingStatus(*db, kOperator, id, QStringLiteral("作废"));
        QCOMPARE(column(id, QStringLiteral("djlx")), QStringLiteral("作废"));
        // Once djlx holds the first status, a change to another one is refused and the first value
        // stays.
        QVERIFY(!failure([&] { SetDrawingStatus(*db, kOperator, id, QStringLiteral("失效")); }).isEmpty());
        QCOMPARE(column(id, QStringLiteral("djlx")), QStringLiteral("作废"));
    }

    void paste()
    {
        // motor is a node for item 1 (code 00001); a and b are filed under 00001; pump is a plain
        // drawing of item 3 (code 00002).
        const qint64 motor = addDrawing(QStringLiteral("电机"), QStringLiteral("00000"), 1, QStringLiteral("*"));
        const qint64 pump = addDrawing(QStringLiteral("泵"), QStringLiteral("00000"), 3);
        const qint64 a = addDrawing(QStringLiteral("A"), QStringLiteral("00001"), 2);
        const qint64 b = addDrawing(QStringLiteral("B"), QStringLiteral("00001"), 2);

        // Both go under the pump: the motor loses its mark, the pump gets one.
        MoveDrawings(*db, kOperator, {a, b}, QStringLiteral("00002"));
        QCOMPARE(column(a, QStringLiteral("sjbh")), QStringLiteral("00002"));
        QCOMPARE(column(b, QStringLiteral("sjbh")), QStringLiteral("00002"));
        // With nothing left under 00001 the motor's sfxj mark is cleared, while the pump, now a
        // parent, is marked "*".
        QCOMPARE(column(motor, QStringLiteral("sfxj")), QString());
        QCOMPARE(column(pump, QStringLiteral("sfxj")), QStringLiteral("*"));

        // A node cannot be cut, and a paste that meets one changes nothing.
        QCOMPARE(failure([&] { CheckDrawingsCanBeCut(*db, {a, pump}); }), QStringLiteral("含下级不能一起剪切"));
        // MoveDrawings repeats the node check itself and refuses the whole paste, so a keeps the
        // parent 00002 from the earlier move.
        QCOMPARE(failure([&] { MoveDrawings(*db, kOperator, {a, pump}, QStringLiteral("00001")); }), QStringLiteral("含下级不能一起剪切"));
        QCOMPARE(column(a, QStringLiteral("sjbh")), QStringLiteral("00002"));
        // Nor under its own code.
        QVERIFY(!failure([&] { MoveDrawings(*db, kOperator, {motor}, QStringLiteral("00001")); }).isEmpty());
        // The motor stays under 00000; its own code is 00001, so that target would file it under
        // itself.
        QCOMPARE(column(motor, QStringLiteral("sjbh")), QStringLiteral("00000"));
    }

    void batchLoad()
    {
        const QByteArray dwg = binaryBytes();
        // Four fixtures: a large binary .dwg, a .pdf ending in a zero byte, a file without
        // extension, and C.txt, whose number C matches the drawing added below.
        writeFile(QStringLiteral("A-100.dwg"), dwg);
        writeFile(QStringLiteral("B.pdf"), QByteArray("%PDF-1.4\n\0", 10));
        writeFile(QStringLiteral("README"), QByteArray("no extension"));
        writeFile(QStringLiteral("C.txt"), QByteArray("c"));
        addDrawing(QStringLiteral("C"), QStringLiteral("00000"), 3);
        const QStringList paths = DrawingFilesIn(files->path());
        QCOMPARE(paths.size(), 4);

        // Item 0 is refused before any file is loaded, so only the drawing added above exists.
        QCOMPARE(failure([&] { LoadDrawingFiles(*db, kOperator, paths, QStringLiteral("00001"), 0); }), QStringLiteral("当前物料编号不能为空"));
        QCOMPARE(rows(), 1);

        DrawingBatchResult r = LoadDrawingFiles(*db, kOperator, paths, QStringLiteral("00001"), 2);
        QCOMPARE(r.error, QString());
        // C.txt is blocked by its number alone, though the stored C has no extension and belongs
        // to item 3.
        QCOMPARE(r.existing, QStringList{QStringLiteral("C.txt")});
        QCOMPARE(r.loaded.size(), 3);
        // The three new drawings come back under 00001 in number order A-100, B, README, which the
        // indexes below rely on.
        const QList<DrawingRow> level = DrawingsAt(*db, QStringLiteral("00001"));
        QCOMPARE(level.size(), 3);
        QCOMPARE(level.at(0).number, QStringLiteral("A-100"));
        QCOMPARE(level.at(0).extension, QStringLiteral(".dwg"));
        QCOMPARE(level.at(0).code, QStringLiteral("0000100001"));
        QCOMPARE(level.at(0).maker, kOperator.name);
        QCOMPARE(level.at(0).status, QStringLiteral("受控"));
        QCOMPARE(level.at(2).number, QStringLiteral("README"));
        QCOMPARE(level.at(2).extension, QString());
        QCOMPARE(ReadStoredDrawing(*db, level.at(0).id).bytes, dwg);
        QCOMPARE(ReadStoredDrawing(*db, level.at(1).id).bytes, QByteArray("%PDF-1.4\n\0", 10));
        QCOMPARE(db->queryInt(QStringLiteral("SELECT COUNT(*) FROM JC_TXGLK WHERE wpid = 2")), 3);

        // Loading the folder again loads nothing.
        r = LoadDrawingFiles(*db, kOperator, paths, QStringLiteral("00001"), 2);
        // The second run reports all four files as existing, the three it loaded before among
        // them, and loads none; four rows remain.
        QCOMPARE(r.existing.size(), 4);
        QVERIFY(r.loaded.isEmpty());
        QCOMPARE(rows(), 4);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("extension");
        // The number is the file name without its last extension, earlier dots included; the
        // extension keeps its dot and is empty when there is none.
        QTest::newRow("drawing") << QStringLiteral("/d/A-100.dwg") << QStringLiteral("A-100") << QStringLiteral(".dwg");
        QTest::newRow("dots in the name") << QStringLiteral("/d/part.v2.pdf") << QStringLiteral("part.v2") << QStringLiteral(".pdf");
        QTest::newRow("no extension") << QStringLiteral("/d/README") << QStringLiteral("README") << QString();
    }
    void fileNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, number);
        QFETCH(QString, extension);
        QCOMPARE(DrawingNumberOf(path), number);
        QCOMPARE(DrawingExtensionOf(path), extension);
    }

    void temporaryFiles()
    {
        const QByteArray bytes = binaryBytes();
        const QString first = WriteDrawingTempFile(QStringLiteral("A-100"), QStringLiteral(".dwg"), bytes);
        // The file lies in DrawingTempFolder, under the system temporary path, and is named number
        // plus extension.
        QCOMPARE(QFileInfo(first).absolutePath(), QFileInfo(DrawingTempFolder()).absoluteFilePath());
        QVERIFY(QFileInfo(first).absolutePath().startsWith(QFileInfo(QDir::tempPath()).absoluteFilePath()));
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("A-100.dwg"));
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);

        // The same drawing again does not overwrite a file a viewer may hold;
        // a number with a slash stays inside the folder.
        const QString second = WriteDrawingTempFile(QStringLiteral("A-100"), QStringLiteral(".dwg"), QByteArray("x"));
        // A second write for the same number gets a new path still ending in .dwg, and the first
        // file stays on disk.
        QVERIFY(second != first && QFile::exists(first) && second.endsWith(QStringLiteral(".dwg")));
        // The slashes and ".." in the number stay inside the folder, and an extension given
        // without its dot still yields the suffix pdf.
        const QString slash = WriteDrawingTempFile(QStringLiteral("../A/100"), QStringLiteral("pdf"), QByteArray("y"));
        QCOMPARE(QFileInfo(slash).absolutePath(), QFileInfo(first).absolutePath());
        QCOMPARE(QFileInfo(slash).suffix(), QStringLiteral("pdf"));

        // From the database: nothing for a drawing without file.
        const qint64 bare = addDrawing(QStringLiteral("B-1"), QStringLiteral("00000"), 1);
        // A drawing saved without file gives an empty path, not an empty file.
        QCOMPARE(DrawingTempFile(*db, bare), QString());
        DrawingForm form = LoadDrawingForm(*db, bare);
        form.extension = QStringLiteral(".pdf");
        SaveDrawing(*db, kOperator, form, &bytes);
        const QString stored = DrawingTempFile(*db, bare);
        // The name comes from the number and the extension saved with the bytes.
        QCOMPARE(QFileInfo(stored).fileName(), QStringLiteral("B-1.pdf"));
        QFile g(stored);
        QVERIFY(g.open(QIODevice::ReadOnly));
        QCOMPARE(g.readAll(), bytes);
    }

    void listsAndSearch()
    {
        // Two drawings of item 1, one a node, and two of item 2 filed under 00001, with B-2 added
        // before B-1.
        addDrawing(QStringLiteral("电机"), QStringLiteral("00000"), 1, QStringLiteral("*"));
        addDrawing(QStringLiteral("电机铭牌"), QStringLiteral("00000"), 1);
        addDrawing(QStringLiteral("B-2"), QStringLiteral("00001"), 2);
        addDrawing(QStringLiteral("B-1"), QStringLiteral("00001"), 2);
        QCOMPARE(CountDrawingsAt(*db, QStringLiteral("00001")), 2);
        // B-1 comes first though added second: the level is ordered by number.
        QCOMPARE(DrawingsAt(*db, QStringLiteral("00001")).first().number, QStringLiteral("B-1"));

        // Nodes are left out of the search; the name narrows it.
        QCOMPARE(SearchDrawings(*db, QStringLiteral("电机"), QString(), {}, {}).size(), 1);
        QCOMPARE(SearchDrawings(*db, QStringLiteral("B-"), QStringLiteral("转子"), {}, {}).size(), 2);
        QCOMPARE(SearchDrawings(*db, QStringLiteral("B-"), QStringLiteral("泵"), {}, {}).size(), 0);
        const QDate today = db->serverDate();
        // Today's range finds the three drawings that are not nodes; a range in the future finds
        // none.
        QCOMPARE(SearchDrawings(*db, QString(), QString(), today, today).size(), 3);
        QCOMPARE(SearchDrawings(*db, QString(), QString(), today.addDays(1), today.addDays(9)).size(), 0);

        // One tree node per code, in code order.
        const QList<DrawingNode> nodes = DrawingTreeNodes(*db);
        // Four drawings carry two item codes, two each, and each code gives a single node.
        QCOMPARE(nodes.size(), 2);
        QCOMPARE(nodes.at(0).code, QStringLiteral("00001"));
        QCOMPARE(nodes.at(1).code, QStringLiteral("0000100001"));
    }
};

HANLIN_TEST_MAIN(TstDrawings)
#include "tst_drawings.moc"
