/*
 * Runs the report parser and its helpers on small inputs and checks what comes back. Report texts
 * go through one local helper to the parser, and the tests then read the fields of the definition
 * it returns or the message of the ReportError it throws. Two tests leave that path: one rewrites
 * SQL with named parameters, the other looks up files in a temporary directory. The tests share
 * only the constant sample text and the helper, so they can run in any order.
 */
#include "platform/reporting/ReportDefinition.h"
#include "platform/reporting/ReportError.h"
#include "platform/reporting/SqlParameters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reporting;

namespace {

// The parameters stand above the table whose query reads them, because a query may only read
// declared ones. The apostrophe in the SQL comment is unpaired: a scan that took it for the start
// of a string would miss :IdNum and :FromDate on the next line.
const char* kComplete = R"(; A report with everything a file can hold.
[report]
title = Statement
paper = Letter
orientation = landscape
margins = 10 12 14 16
font = DejaVu Serif, 10

[parameter IdNum]
type = text
prompt = Admission number
[parameter FromDate]
type = date
[parameter Stamp]
type = datetime
[parameter Amount]
type = number

[table Lines]
location = Billing.dbo.tbBillLines
query = select a, b
        from Billing..tbBillLines
        -- the stay's lines only
        where IdNum = :IdNum and TransDate >= :FromDate

[image Logo]
file = HospitalLogo.png

[page-header]
<p>{{title}}</p>
[page-footer]
<p>Page {{page}} of {{pages}}</p>
[layout]
<p>{{IdNum}}</p>
{{subreport HospitalBill}}

[subreport HospitalBill]
[parameter IdNum]
[table Bill]
location = Reports.dbo.tbBill
[layout]
{{#rows Bill}}<p>{{Amount}}</p>{{/rows}}
)";

// The name passed along is a label that comes back at the front of the error messages, so the
// cases below expect "test.rpt:" and a line number. Changing it here means changing them all.
std::shared_ptr<ReportDefinition> parse(const QString& text)
{
    return parseReportText(text, QStringLiteral("test.rpt"));
}

} // namespace

TEST(ReportFile, ReadsEveryPartOfAFile)
{
    const auto d = parse(QString::fromUtf8(kComplete));
    EXPECT_EQ(d->title, "Statement");
    EXPECT_EQ(d->paper.id(), QPageSize::Letter);
    EXPECT_TRUE(d->landscape);
    // The file gives the sides as top, right, bottom, left, while QMarginsF starts at the left:
    // "10 12 14 16" becomes (16, 10, 12, 14). Four different numbers make a swapped side show.
    EXPECT_EQ(d->marginsMm, QMarginsF(16, 10, 12, 14));   // left, top, right, bottom
    EXPECT_EQ(d->fontFamily, "DejaVu Serif");
    EXPECT_EQ(d->fontSize, 10);

    // Stops the test on a wrong count, since the loop below indexes up to 3. The subreport's own
    // IdNum is not among the four.
    ASSERT_EQ(d->parameters.size(), 4);
    const struct { const char* name; int type; } kParams[] = {
        {"IdNum", StringField}, {"FromDate", DateField}, {"Stamp", DateTimeField}, {"Amount", NumberField}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kParams[i].name);
        EXPECT_EQ(d->parameters[i].name, kParams[i].name);
        EXPECT_EQ(d->parameters[i].valueType, kParams[i].type);
    }
    EXPECT_EQ(d->parameters[0].prompt, "Admission number");

    ASSERT_EQ(d->tables.size(), 1);
    EXPECT_EQ(d->tables[0].location, "Billing.dbo.tbBillLines");
    // Continuation lines lose their indentation but keep their line breaks. Joined into one line,
    // the "--" comment would swallow the where clause.
    EXPECT_EQ(d->tables[0].query,
              "select a, b\nfrom Billing..tbBillLines\n-- the stay's lines only\nwhere IdNum = :IdNum and TransDate >= :FromDate");
    ASSERT_EQ(d->images.size(), 1);
    EXPECT_EQ(d->images[0].file, "HospitalLogo.png");
    EXPECT_TRUE(d->pageHeader.root && d->pageFooter.root && d->layout.root);

    ASSERT_EQ(d->subreports.size(), 1);
    const auto& sub = *d->subreports[0];
    EXPECT_EQ(sub.name, "HospitalBill");
    EXPECT_EQ(sub.paper.id(), QPageSize::Letter);   // from the main report
    // A subreport holds its own parameters: the one it declares, not the main report's four.
    ASSERT_EQ(sub.parameters.size(), 1);
    EXPECT_EQ(sub.parameters[0].valueType, StringField);   // text unless told otherwise
    ASSERT_EQ(sub.tables.size(), 1);
    EXPECT_EQ(sub.tables[0].location, "Reports.dbo.tbBill");
}

TEST(ReportFile, MistakesAreReportedWithTheirLine)
{
    const struct {
        const char* why;
        const char* text;
        const char* message;   // part of the message, with the line
    } kCases[] = {
        {"no layout", "[report]\ntitle = x\n", "test.rpt:1: the report has no [layout] section"},
        {"unknown key", "[report]\ntitel = x\n[layout]\n", "test.rpt:2: [report] has no key \"titel\""},
        {"bad type", "[parameter A]\ntype = money\n[layout]\n", "test.rpt:2: type is text, number, date or datetime"},
        {"bad paper", "[report]\npaper = B7\n[layout]\n", "test.rpt:2: paper is A4, Letter, Legal, Folio, HalfLetter"},
        {"paper too small", "[report]\npaper = 20 x 30 mm\n[layout]\n", "test.rpt:2: paper is A4"},
        {"procedure and query", "[parameter A]\n[table T]\nlocation = a.b.c\nquery = select 1\nprocedure = R..spX(:A)\n[layout]\n",
         "test.rpt:5: table \"T\" takes its rows from a procedure or a query, not both"},
        {"procedure reads an undeclared parameter", "[table T]\nlocation = a.b.c\nprocedure = R..spX(:B)\n[layout]\n",
         "test.rpt:3: :B is no parameter declared above it"},
        {"bad expression", "[layout]\n<p>\n{{= Amount * }}</p>\n", "test.rpt:3: bad expression \"Amount *\": it ends too soon"},
        {"unknown function", "[layout]\n{{#if nosuch(A)}}x{{/if}}\n", "test.rpt:2: bad expression \"nosuch(A)\": there is no function nosuch()"},
        {"chart without y", "[layout]\n\n{{chart line T x=A}}\n", "test.rpt:3: a chart needs x=Column and y=Column"},
        {"page sum in the body", "[layout]\n{{pagesum A}}\n", "test.rpt:2: {{pagesum}} belongs in the page header or footer"},
        {"table without location", "[table T]\nquery = select 1\n[layout]\n", "test.rpt:1: table \"T\" needs a location"},
        {"query reads an undeclared parameter", "[parameter A]\n[table T]\nlocation = a.b.c\nquery = select * from a..c\n  where x = :B\n[layout]\n",
         "test.rpt:4: the query of table \"T\" reads :B"},
        {"duplicate parameter", "[parameter A]\n[parameter a]\n[layout]\n", "test.rpt:2: a second parameter"},
        {"text before a section", "hello\n[layout]\n", "test.rpt:1: text before the first section"},
        {"section without name", "[table]\n[layout]\n", "test.rpt:1: this section needs a name"},
        {"loop not closed", "[layout]\n<table>\n{{#rows T}}\n<tr></tr>\n", "{{/rows}} is missing"},
        {"wrong closer", "[layout]\n{{#rows T}}\n{{/if}}\n", "test.rpt:3: {{/if}} where {{/rows}} was expected"},
        {"page number in the body", "[layout]\n<p>x</p>\n<p>{{page}}</p>\n", "test.rpt:3: {{page}} belongs in the page header or footer"},
        {"header of an unknown group", "[layout]\n{{#rows T by A}}\n{{#header B}}x{{/header}}\n{{/rows}}\n",
         "test.rpt:3: \"B\" is not a group of this loop"},
        {"header outside a loop", "[layout]\n{{#header}}x{{/header}}\n", "test.rpt:2: {{#header}} belongs directly inside {{#rows}}"},
        {"else outside if", "[layout]\n{{else}}\n", "test.rpt:2: {{else}} outside {{#if}}"},
        {"unclosed tag", "[layout]\n<p>{{Name</p>\n", "test.rpt:2: \"{{\" without \"}}\""},
        {"subreport without layout", "[layout]\nx\n[subreport S]\n[parameter A]\n", "subreport \"S\" has no [layout] section"},
    };
    for (const auto& c : kCases) {
        // All cases fail at the same source lines, so the trace tells which one it was.
        SCOPED_TRACE(c.why);
        try {
            parse(QString::fromUtf8(c.text));
            // Reached only when the text parsed without an error. It doesn't end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            // Looks for a part of the message, so a case may leave out the line number, as "loop
            // not closed" does.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
}

// A comment is a comment in every section: above the next section (where it
// lands in the page footer's text), in a header, in a subreport's layout. None
// reaches what prints, and a mistake after one is still named by its own line.
TEST(ReportFile, CommentsInLayoutsNeverReachThePaper)
{
    const auto d = parse(QStringLiteral("[page-header]\n; the header's note\n<p>{{title}}</p>\n"
                                        "[page-footer]\n<p>Page {{page}}</p>\n\n"
                                        "; The workbook gives each value a column of its own.\n"
                                        "[layout]\n  # an indented note\n<p>Body</p>\n"
                                        "[subreport S]\n[layout]\n;; the subreport's note\n<p>Sub</p>\n"));
    const QStringList sources{d->pageHeader.source, d->pageFooter.source, d->layout.source,
                              d->subreports.value(0)->layout.source};
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        // "note" and "workbook" occur only in the comments of the text above, so finding either
        // means that a comment got through.
        EXPECT_FALSE(source.contains("note"));
        EXPECT_FALSE(source.contains("workbook"));
    }
    // The text next to a comment has to survive its removal.
    EXPECT_TRUE(d->pageFooter.source.contains("Page {{page}}"));
    EXPECT_TRUE(d->layout.source.contains("<p>Body</p>"));
    try {
        parse(QStringLiteral("[layout]\n; a note\n<p>x</p>\n; another\n<p>{{= A * }}</p>\n"));
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains("test.rpt:5: bad expression")) << e.message().toStdString();
    }
}

// Each placeholder outside quotes and comments becomes a "?", and the double colon of a cast is
// left alone.
TEST(ReportFile, NamedParametersBecomePositional)
{
    QStringList names;
    const QString sql = positionalSql(
        "select ':Skip', \"col:x\", a::text from T -- :Comment\n"
        "where a = :IdNum and b between :From and :To /* :Block */ and c = :IdNum",
        &names);
    EXPECT_EQ(sql, "select ':Skip', \"col:x\", a::text from T -- :Comment\n"
                   "where a = ? and b between ? and ? /* :Block */ and c = ?");
    // One name for each "?", in order of appearance. IdNum is listed twice because a positional
    // value is bound once per mark.
    EXPECT_EQ(names, QStringList({"IdNum", "From", "To", "IdNum"}));
}

TEST(ReportFile, FileNamesResolveExactlyFirstThenWithoutCase)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("Reports");
    const QString reports = dir.path() + "/Reports/";
    // The first two names differ only in case, so the test needs a file system that keeps them as
    // two files.
    for (const char* name : {"Chargeslip.RPT", "ChargeSlip.rpt", "DataSheet.rpt"}) {
        QFile f(reports + name);
        // Opening for writing creates the file; it stays empty, as only its name matters to the
        // lookup.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct { const char* asked; const char* found; } kCases[] = {
        {"/Reports/Chargeslip.RPT", "/Reports/Chargeslip.RPT"},
        {"/Reports/ChargeSlip.rpt", "/Reports/ChargeSlip.rpt"},
        {"/Reports/datasheet.RPT", "/Reports/DataSheet.rpt"},
        {"/REPORTS/DataSheet.rpt", "/Reports/DataSheet.rpt"},
        {"\\Reports\\DATASHEET.rpt", "/Reports/DataSheet.rpt"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.asked);
        QString asked = QString::fromUtf8(c.asked);
        // Turns the temporary directory's slashes round as well, so the whole path has
        // backslashes: /tmp/x becomes \tmp\x before \Reports\DATASHEET.rpt is added. The result is
        // still expected with forward slashes.
        if (asked.startsWith('\\'))
            asked = QDir::toNativeSeparators(dir.path()).replace('/', '\\') + asked;
        else
            asked = dir.path() + asked;
        EXPECT_EQ(resolveReportPath(asked), dir.path() + c.found);
    }
    // A missing file and a missing directory both give an empty string, not an error.
    EXPECT_EQ(resolveReportPath(reports + "Missing.rpt"), QString());
    EXPECT_EQ(resolveReportPath(dir.path() + "/Nowhere/DataSheet.rpt"), QString());
    // Two files that differ only in case: a third spelling is neither of them.
    EXPECT_EQ(resolveReportPath(reports + "CHARGESLIP.RPT"), QString());
    // The extension matches one of the two files exactly, but that doesn't settle the tie.
    EXPECT_EQ(resolveReportPath(reports + "chargeslip.rpt"), QString());

    // Parsing a missing file does throw, and the message names the file.
    try {
        parseReportFile(reports + "Missing.rpt");
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().startsWith("The report file")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("Missing.rpt"));
    }
}
