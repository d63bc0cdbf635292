// Approval workflow: the registers every document write keeps, the pending,
// approved and own-document lists, deleting from the register, and the
// approval definitions.
#include "data/doctypes.h"
#include "db/record.h"
#include "security/workflow.h"
#include "testdb.h"

#include <QTest>

using namespace hl;

using hl::test::failure;

// Each slot starts from a new database. The helpers either count rows in the register tables with
// raw SQL or run the query objects the workflow builds, so each check reads what was actually
// stored.
class TstWorkflow : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> db;
    // All registrations use this date. The date ranges of the approved and own lists are offsets
    // from it, so only their distance from it matters.
    const QDate day{2026, 3, 10};

    // Counts the rows of table that match where, binding values to its ? placeholders in order.
    // Table and where are pasted into the text, so only literal SQL from these tests goes in.
    qint64 count(const QString& table, const QString& where, const QVariantList& values)
    {
        return db->queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values);
    }
    // Runs a query built by the workflow and returns its djbh column in the row order the query
    // gives. Comparisons against lists below therefore also fix the query's sort.
    QStringList numbers(const RegisterQuery& q) { return test::columnOf(*db, q.sql, q.values, QStringLiteral("djbh")); }
    // Builds a session without touching the database. The id defaults to 0 and admin to false, so
    // only a caller that passes true gets the administrator flag, whatever the name.
    static Session user(const QString& name, qint64 id = 0, bool admin = false)
    {
        Session s;
        s.operatorId = id;
        s.name = name;
        s.administrator = admin;
        return s;
    }
    // Writes a kh_yhyinfo row with kh_isczy 1 and the name in both kh_no and kh_xm, and returns
    // the new id. Approver names are checked against these rows.
    qint64 addOperator(const QString& name)
    {
        TRow r(*db, QStringLiteral("kh_yhyinfo"));
        r.setValue(QStringLiteral("kh_no"), name);
        r.setValue(QStringLiteral("kh_xm"), name);
        r.setValue(QStringLiteral("kh_isczy"), 1);
        r.Save();
        return r.idValue();
    }
    // The kind's headerTable is read through DocKinds::find without a null check, so kind must be
    // one the catalogue knows. unitId is always 7, and the approval fields are left unset.
    static DocumentRegistration doc(qint64 id, int kind, const QString& number, const QString& maker, const QDate& date)
    {
        DocumentRegistration r;
        r.id = id;
        r.kind = kind;
        r.table = QString::fromLatin1(DocKinds::find(kind)->headerTable);
        r.number = number;
        r.date = date;
        r.maker = maker;
        r.unitId = 7;
        return r;
    }
    // Looks up the SYS_SHQXB id by its DJBH code. The codes used here must already exist in the
    // database that test::fresh builds.
    qint64 definitionOf(const QString& code)
    {
        return db->queryInt(QStringLiteral("SELECT ID FROM SYS_SHQXB WHERE DJBH = ?"), {code});
    }
    // Overwrites all five approver slots. names.value(i) returns an empty string past the end of
    // the list, so a shorter list clears the remaining slots. The result is saved as the
    // administrator.
    void setApprovers(const QString& code, const QStringList& names)
    {
        ApprovalDefinition d = LoadApprovalDefinition(*db, definitionOf(code));
        for (int i = 0; i < 5; ++i)
            d.approvers[i] = names.value(i);
        SaveApprovalDefinition(*db, test::administrator(), d);
    }

private slots:
    void init() { db = test::fresh(); }
    void cleanup() { db.reset(); }

    // One document is identified by its id together with its kind. Registering it again must
    // replace its MYDJINFO and JC_DJQXB rows rather than add new ones.
    void registersMirrorTheLastSave()
    {
        DocumentRegistration r = doc(5, DocKinds::SalesDelivery, QStringLiteral("XS001"), QStringLiteral("张三"), day);
        RegisterDocument(*db, r);
        // A new registration carries the pending status, DJLX 21 for this kind and bm 'dbjl'. Its
        // JC_DJQXB row has the kind's code with no shy or shrq yet.
        QCOMPARE(count(QStringLiteral("MYDJINFO"), QStringLiteral("DJID = 5 AND DJLX = 21 AND DJZT = ? AND bm = 'dbjl'"), {QStringLiteral("未审")}), 1);
        QCOMPARE(count(QStringLiteral("JC_DJQXB"), QStringLiteral("djid = 5 AND qxbh = 'XSD001' AND COALESCE(shy, '') = '' AND shrq IS NULL"), {}), 1);

        // Approval rewrites both rows; a document keeps one of each.
        r.approved = true;
        r.approver = QStringLiteral("李四");
        r.approvedOn = day.addDays(1);
        RegisterDocument(*db, r);
        // Registering twice in a row checks that repeated calls keep one row each instead of
        // adding one per call.
        RegisterDocument(*db, r);
        QCOMPARE(count(QStringLiteral("MYDJINFO"), QStringLiteral("DJID = 5"), {}), 1);
        QCOMPARE(count(QStringLiteral("JC_DJQXB"), QStringLiteral("djid = 5"), {}), 1);
        // The approver and approval date are written into JC_DJQXB along with the approved status.
        QCOMPARE(count(QStringLiteral("JC_DJQXB"), QStringLiteral("djid = 5 AND djzt = ? AND shy = ? AND shrq = ?"),
                       {QStringLiteral("已审"), QStringLiteral("李四"), day.addDays(1)}),
                 1);
        // Another kind with the same id is another document.
        RegisterDocument(*db, doc(5, DocKinds::PurchaseReceipt, QStringLiteral("RK001"), QStringLiteral("张三"), day));
        QCOMPARE(count(QStringLiteral("MYDJINFO"), QStringLiteral("DJID = 5"), {}), 2);

        // Kinds made by production are not registered.
        RegisterDocument(*db, doc(6, DocKinds::QuotaRequisition, QStringLiteral("LL001"), QStringLiteral("张三"), day));
        QCOMPARE(count(QStringLiteral("MYDJINFO"), QStringLiteral("DJID = 6"), {}), 0);
        QCOMPARE(count(QStringLiteral("JC_DJQXB"), QStringLiteral("djid = 6"), {}), 0);

        // Unregistering by id and kind removes only the rows of kind 21. The DJLX 11 row with the
        // same DJID stays, as the last check shows.
        UnregisterDocument(*db, 5, DocKinds::SalesDelivery);
        QCOMPARE(count(QStringLiteral("MYDJINFO"), QStringLiteral("DJID = 5 AND DJLX = 21"), {}), 0);
        QCOMPARE(count(QStringLiteral("JC_DJQXB"), QStringLiteral("djid = 5 AND djlx = 21"), {}), 0);
        QCOMPARE(count(QStringLiteral("MYDJINFO"), QStringLiteral("DJID = 5 AND DJLX = 11"), {}), 1);

        // A failed save leaves the old rows.
        QVERIFY(!failure([&] {
                     // The test relies on runAction undoing the block's writes when RaiseError
                     // throws. failure catches the message and returns it non-empty, and the RK002
                     // registration must not survive.
                     db->runAction([&] {
                         RegisterDocument(*db, doc(5, DocKinds::PurchaseReceipt, QStringLiteral("RK002"), QStringLiteral("张三"), day));
                         RaiseError(QStringLiteral("stop"));
                     });
                 }).isEmpty());
        // Only the earlier number RK001 remains for DJID 5 after the rollback.
        QCOMPARE(test::columnOf(*db, QStringLiteral("SELECT DJBH FROM MYDJINFO WHERE DJID = 5"), {}, QStringLiteral("DJBH")),
                 QStringList{QStringLiteral("RK001")});
    }

    // Pending lists show registered, unapproved documents to whoever fills an approver slot of the
    // kind's definition. Approved lists show the documents a session approved within a date range.
    void pendingAndApprovedLists()
    {
        addOperator(QStringLiteral("张三"));
        addOperator(QStringLiteral("李四"));
        // Slots one and five are filled with empty slots between them, so the fifth approver is
        // found even after a gap.
        setApprovers(QStringLiteral("XSD001"), {QStringLiteral("张三"), QString(), QString(), QString(), QStringLiteral("李四")});
        RegisterDocument(*db, doc(1, DocKinds::SalesDelivery, QStringLiteral("XS001"), QStringLiteral("王五"), day));
        RegisterDocument(*db, doc(2, DocKinds::SalesDelivery, QStringLiteral("XS002"), QStringLiteral("王五"), day));
        // A code without approvers and a kind without a code are nobody's.
        RegisterDocument(*db, doc(3, DocKinds::PurchaseReceipt, QStringLiteral("RK001"), QStringLiteral("王五"), day));
        RegisterDocument(*db, doc(4, DocKinds::Transfer, QStringLiteral("TX001"), QStringLiteral("王五"), day));

        const QString sales = DocKinds::find(DocKinds::SalesDelivery)->nameText();
        const QStringList both{QStringLiteral("XS001"), QStringLiteral("XS002")};
        // kAllDocuments and a kind name both select the sales documents. Each approver sees both
        // unapproved sales documents, while the receipt and the transfer appear for nobody.
        QCOMPARE(numbers(PendingDocumentsQuery(user(QStringLiteral("张三")), kAllDocuments)), both);
        QCOMPARE(numbers(PendingDocumentsQuery(user(QStringLiteral("李四")), sales)), both);
        // No approver is set for kind 11, so filtering by its name gives an empty list even for a
        // valid approver.
        QCOMPARE(numbers(PendingDocumentsQuery(user(QStringLiteral("李四")), DocKinds::find(11)->nameText())), QStringList());
        // The document's maker is not an approver, so he has nothing pending.
        QCOMPARE(numbers(PendingDocumentsQuery(user(QStringLiteral("王五")), QString())), QStringList());
        // A null or empty session name must not match the empty approver slots of the definition.
        QCOMPARE(numbers(PendingDocumentsQuery(user(QString()), QString())), QStringList());
        QCOMPARE(numbers(PendingDocumentsQuery(user(QStringLiteral("")), QString())), QStringList());

        // Approved by one approver: gone from every pending list, in his approved list.
        DocumentRegistration a = doc(1, DocKinds::SalesDelivery, QStringLiteral("XS001"), QStringLiteral("王五"), day);
        a.approved = true;
        a.approver = QStringLiteral("张三");
        a.approvedOn = day.addDays(2);
        // Re-registering document 1 as approved on day+2 removes it from both approvers' pending
        // lists, not only from the approver who approved it.
        RegisterDocument(*db, a);
        QCOMPARE(numbers(PendingDocumentsQuery(user(QStringLiteral("张三")), QString())), QStringList{QStringLiteral("XS002")});
        QCOMPARE(numbers(PendingDocumentsQuery(user(QStringLiteral("李四")), QString())), QStringList{QStringLiteral("XS002")});

        // XS001 was approved on day+2. That date lies inside day+1 to day+5, but the case starting
        // at day+3 excludes it.
        const QDate from = day.addDays(1), to = day.addDays(5);
        // Each case gives a session, an approval date range, a number fragment and a kind filter.
        // "S00" matches part of XS001, while "RK" matches no approved number.
        struct Case {
            Session who;
            QDate from, to;
            QString number, kind;
            QStringList expected;
        } cases[] = {
            {user(QStringLiteral("张三")), from, to, QString(), QString(), {QStringLiteral("XS001")}},
            {user(QStringLiteral("张三")), from, to, QStringLiteral("S00"), sales, {QStringLiteral("XS001")}},
            {user(QStringLiteral("张三")), from, to, QStringLiteral("RK"), QString(), {}},
            {user(QStringLiteral("张三")), day.addDays(3), to, QString(), QString(), {}},
            {user(QStringLiteral("李四")), from, to, QString(), QString(), {}},
            // The administrator's flag shows everything; the name alone does not.
            {user(QStringLiteral("root"), 1, true), from, to, QString(), kAllDocuments, {QStringLiteral("XS001")}},
            {user(QStringLiteral("管理员")), from, to, QString(), QString(), {}},
        };
        // The fifth approver approved nothing, so his approved list stays empty even though XS001
        // was pending for him.
        for (const Case& c : cases)
            QCOMPARE(numbers(ApprovedDocumentsQuery(c.who, c.from, c.to, c.number, c.kind)), c.expected);

        // Both choosers offer the kind names, so a definition named otherwise
        // does not hide its documents.
        db->exec(QStringLiteral("UPDATE SYS_SHQXB SET DJLX = '出库审批' WHERE DJBH = 'XSD001'"));
        // After the rename, XS002 is still pending and XS001 still approved when filtered by the
        // sales kind's own name.
        QCOMPARE(numbers(PendingDocumentsQuery(user(QStringLiteral("张三")), sales)), QStringList{QStringLiteral("XS002")});
        QCOMPARE(numbers(ApprovedDocumentsQuery(user(QStringLiteral("张三")), from, to, QString(), sales)), QStringList{QStringLiteral("XS001")});
    }

    // Own documents are the registrations whose maker is the session's name. RK002 has another
    // maker and RK003 falls a month later, so neither is listed in any case.
    void myDocumentsAndCounts()
    {
        const Session me = user(QStringLiteral("张三"));
        RegisterDocument(*db, doc(1, DocKinds::SalesDelivery, QStringLiteral("XS001"), me.name, day));
        DocumentRegistration approved = doc(2, DocKinds::SalesDelivery, QStringLiteral("XS002"), me.name, day);
        approved.approved = true;
        approved.approver = QStringLiteral("李四");
        approved.approvedOn = day;
        RegisterDocument(*db, approved);
        RegisterDocument(*db, doc(3, DocKinds::PurchaseReceipt, QStringLiteral("RK001"), me.name, day.addDays(1)));
        RegisterDocument(*db, doc(4, DocKinds::PurchaseReceipt, QStringLiteral("RK002"), QStringLiteral("王五"), day));
        RegisterDocument(*db, doc(5, DocKinds::PurchaseReceipt, QStringLiteral("RK003"), me.name, day.addMonths(1)));

        // The range from day-9 to day+20 keeps day and day+1 but not day plus one month.
        const QDate from = day.addDays(-9), to = day.addDays(20);
        const QString sales = DocKinds::find(DocKinds::SalesDelivery)->nameText();
        // With this data, Approved and Granted both give XS002 alone, because only that document
        // carries an approval.
        struct Case {
            QString number, kind, status;
            QStringList expected;
        } cases[] = {
            {QString(), kAllDocuments, RegisterStatus::All, {QStringLiteral("XS001"), QStringLiteral("XS002"), QStringLiteral("RK001")}},
            {QString(), QString(), RegisterStatus::Pending, {QStringLiteral("XS001"), QStringLiteral("RK001")}},
            {QString(), QString(), RegisterStatus::Approved, {QStringLiteral("XS002")}},
            {QString(), QString(), RegisterStatus::Granted, {QStringLiteral("XS002")}},
            {QString(), sales, RegisterStatus::All, {QStringLiteral("XS001"), QStringLiteral("XS002")}},
            {QStringLiteral("RK"), QString(), RegisterStatus::All, {QStringLiteral("RK001")}},
        };
        // The expected lists follow the query's row order, so these cases also fix its sort.
        for (const Case& c : cases)
            QCOMPARE(numbers(MyDocumentsQuery(me, from, to, c.number, c.kind, c.status)), c.expected);

        // Counts: the operator's own documents, by the kind's name.
        const RegisterQuery q = MyDocumentCountsQuery(me, from, to);
        // Counts are grouped by kind name: kind 11's name with one document (RK001) and the sales
        // name with two. bs is read back through columnOf as text.
        QCOMPARE(test::columnOf(*db, q.sql, q.values, QStringLiteral("djmc")), (QStringList{DocKinds::find(11)->nameText(), sales}));
        QCOMPARE(test::columnOf(*db, q.sql, q.values, QStringLiteral("bs")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    }

    // Deleting through the register first needs the kind's delete permission for the session. It
    // then calls the deleter registered for that kind, and that deleter's writes and the register
    // removal are kept or undone together.
    void deleteFromRegister()
    {
        const qint64 clerk = addOperator(QStringLiteral("张三"));
        const Session me = user(QStringLiteral("张三"), clerk);
        RegisterDocument(*db, doc(1, DocKinds::SalesDelivery, QStringLiteral("XS001"), me.name, day));
        RegisterDocument(*db, doc(2, DocKinds::Receipt, QStringLiteral("SK001"), me.name, day));
        // Finds the MYDJINFO autoid of a DJID. Documents 1 and 2 each have one row here.
        const auto rowOf = [&](qint64 id) { return db->queryInt(QStringLiteral("SELECT autoid FROM MYDJINFO WHERE DJID = ?"), {id}); };

        // Without a grant, the call fails with the no-permission message before any deleter runs.
        QCOMPARE(failure([&] { DeleteRegisteredDocument(*db, me, rowOf(1)); }), QStringLiteral("无此权限"));
        // Grants the operator (ryid) the permission that kind 21 names for deletion, with qxzt 1.
        TRow grant(*db, QStringLiteral("SYS_CZYQXB1"));
        grant.setValue(QStringLiteral("ryid"), clerk);
        grant.setValue(QStringLiteral("qxmc"), DocKinds::find(21)->deletePermission());
        grant.setValue(QStringLiteral("qxzt"), 1);
        grant.Save();

        QList<qint64> deleted;
        bool refuse = true;
        // refuse and deleted are captured by reference, so setting refuse to false below changes
        // how this same deleter behaves. The deleter unregisters the document before it may throw,
        // so the checks that follow show that unregistration being undone.
        RegisterDocumentDeleter(DocKinds::SalesDelivery, [&](Database& d, const Session&, qint64 id) {
            UnregisterDocument(d, id, DocKinds::SalesDelivery);
            if (refuse)
                RaiseError(QStringLiteral("已审核的单据不能删除"));
            deleted << id;
        });
        // The document's own refusal takes everything back.
        QCOMPARE(failure([&] { DeleteRegisteredDocument(*db, me, rowOf(1)); }), QStringLiteral("已审核的单据不能删除"));
        // Both register rows of document 1 are back after the refused attempt.
        QCOMPARE(count(QStringLiteral("MYDJINFO"), QStringLiteral("DJID = 1"), {}), 1);
        QCOMPARE(count(QStringLiteral("JC_DJQXB"), QStringLiteral("djid = 1"), {}), 1);
        refuse = false;
        DeleteRegisteredDocument(*db, me, rowOf(1));
        // An id is appended only when the deleter runs to its end, so one entry means exactly one
        // successful run.
        QCOMPARE(deleted, QList<qint64>{1});
        QCOMPARE(count(QStringLiteral("MYDJINFO"), QStringLiteral("DJID = 1"), {}), 0);
        QCOMPARE(count(QStringLiteral("JC_DJQXB"), QStringLiteral("djid = 1"), {}), 0);

        // A kind nobody registered a deleter for says so (administrators too).
        QCOMPARE(failure([&] { DeleteRegisteredDocument(*db, user(QStringLiteral("root"), 1, true), rowOf(2)); }),
                 QStringLiteral("此类单据不能在这里删除"));
        // The failed attempt by the administrator left document 2's register row in place.
        QCOMPARE(count(QStringLiteral("MYDJINFO"), QStringLiteral("DJID = 2"), {}), 1);
    }

    // Approval definitions are round-tripped through load and save, approver names are checked
    // against operators, and a version check refuses out-of-date saves. A new definition takes its
    // code from its kind.
    void approvalDefinitions()
    {
        addOperator(QStringLiteral("张三"));
        // The kind names offered must include kind 21's name.
        const QStringList kinds = ApprovalKindNames(*db);
        QVERIFY(kinds.contains(DocKinds::find(21)->nameText()));

        ApprovalDefinition d = LoadApprovalDefinition(*db, definitionOf(QStringLiteral("XSD001")));
        d.approvers[2] = QStringLiteral("张三");
        d.onlyApprove[2] = true;
        d.conditions[2] = QStringLiteral("金额<1000");
        d.remark = QStringLiteral("销售");
        d.finalApproval = true;
        // Keeps the version read before saving. It is put back later to make a save look as if it
        // was made from an older copy.
        const qint64 stale = d.version;
        SaveApprovalDefinition(*db, test::administrator(), d);
        const ApprovalDefinition back = LoadApprovalDefinition(*db, d.id);
        QCOMPARE(back.approvers[2], QStringLiteral("张三"));
        QVERIFY(back.onlyApprove[2] && back.finalApproval);
        QCOMPARE(back.conditions[2], QStringLiteral("金额<1000"));
        QCOMPARE(back.code, QStringLiteral("XSD001"));
        // The query by kind name shows slot index 2 as column czy3, so its columns number the
        // slots from one.
        const RegisterQuery q = ApprovalDefinitionsQuery(d.kindName);
        QCOMPARE(test::columnOf(*db, q.sql, q.values, QStringLiteral("czy3")), QStringList{QStringLiteral("张三")});

        // Only operators approve; a definition saved elsewhere since is refused.
        d.approvers[0] = QStringLiteral("无名");
        // An approver who is not an operator is refused with a message that names the first slot
        // and the name.
        QCOMPARE(failure([&] { SaveApprovalDefinition(*db, test::administrator(), d); }), QStringLiteral("审核员一：无名 不是操作员"));
        d.approvers[0].clear();
        // With the name cleared and the version from before the earlier save restored, the save is
        // refused with kChangedByOthers.
        d.version = stale;
        QCOMPARE(failure([&] { SaveApprovalDefinition(*db, test::administrator(), d); }), kChangedByOthers);

        // A new definition takes the code of its kind.
        ApprovalDefinition n;
        // Only a kind name and an order are set. The code comes back as XSTHD1 after saving.
        n.kindName = DocKinds::find(22)->nameText();
        n.order = 99;
        const qint64 id = SaveApprovalDefinition(*db, test::administrator(), n);
        QCOMPARE(LoadApprovalDefinition(*db, id).code, QStringLiteral("XSTHD1"));

        // The operator chooser lists kh_xm, and it holds only the operator added in this test.
        const RegisterQuery ops = OperatorChooserQuery();
        QCOMPARE(test::columnOf(*db, ops.sql, ops.values, QStringLiteral("kh_xm")), QStringList{QStringLiteral("张三")});
    }
};

HANLIN_TEST_MAIN(TstWorkflow)
#include "tst_workflow.moc"
