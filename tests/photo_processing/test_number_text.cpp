/*
 * Pins down the exact text returned by the number formatting functions: shortest real form, fixed
 * decimals with and without a forced sign, and plain and grouped integers. Each test slot reads
 * its rows from the slot of the same name ending in _data. Results are compared as strings, which
 * keeps -0.0 apart from 0.0 and lets NaN be checked although it does not equal itself.
 */
#include "number_text.h"

#include <QtCore/QLocale>
#include <QtTest/QTest>

#include <cmath>
#include <limits>

class TestNumberText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortestReal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const double inf = std::numeric_limits<double>::infinity();
        // The text is the shortest that reads back as the same double, with ".0" added to whole
        // values in positional form. Positional form holds from 0.0001 up to just below 1e16;
        // outside that range an exponent with a sign and at least two digits is used, so 0.00001
        // becomes "1e-05". The sign is kept for zero and infinity but dropped for NaN.
        const struct { const char *name; double value; const char *text; } rows[] = {
            {"zero", 0.0, "0.0"},
            {"negative zero", -0.0, "-0.0"},
            {"one", 1.0, "1.0"},
            {"whole", 5.0, "5.0"},
            {"hundred", 100.0, "100.0"},
            {"tenth", 0.1, "0.1"},
            {"sum with error", 0.1 + 0.2, "0.30000000000000004"},
            {"fraction", 1.12345, "1.12345"},
            {"sharpness digits", -0.19999999999999996, "-0.19999999999999996"},
            {"sharpness digits 2", -0.6000000000000001, "-0.6000000000000001"},
            {"smallest positional", 0.0001, "0.0001"},
            {"small positional", 0.00012, "0.00012"},
            {"first exponent", 0.00001, "1e-05"},
            {"tiny", 5e-06, "5e-06"},
            {"tiny with digits", 1.5e-05, "1.5e-05"},
            {"negative tiny", -5e-06, "-5e-06"},
            {"largest positional", 9999999999999998.0, "9999999999999998.0"},
            {"first big exponent", 1e16, "1e+16"},
            {"big with digits", 1.5e17, "1.5e+17"},
            {"big", 1e22, "1e+22"},
            {"three digit exponent", 1e-100, "1e-100"},
            {"max", std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
            {"denormal", 5e-324, "5e-324"},
            {"large integer", 123456789.0, "123456789.0"},
            {"infinity", inf, "inf"},
            {"negative infinity", -inf, "-inf"},
            {"nan", std::nan(""), "nan"},
            {"negative nan", -std::nan(""), "nan"},
        };
        for (const auto &row : rows)
            QTest::newRow(row.name) << row.value << QString::fromLatin1(row.text);
    }

    void shortestReal()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(shortest_real_text(value)), text);
    }

    void fixedForms_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("signedForm");
        QTest::addColumn<QString>("text");
        const double inf = std::numeric_limits<double>::infinity();
        // Decimal literals are rarely exact in binary, which decides the near ties: 0.35 is stored
        // slightly below its written value and gives "0.3", 0.45 slightly above and gives "0.5",
        // while 0.25 is exact and goes to the even "0.2". A negative value that rounds to zero
        // keeps its minus sign. In the signed form a NaN reads "+nan" whatever its sign bit.
        const struct { const char *name; double value; int decimals; bool signedForm; const char *text; } rows[] = {
            // Exact ties go to the even digit; others follow the exact binary value.
            {"tie down", 2.5, 0, false, "2"},
            {"tie up", 3.5, 0, false, "4"},
            {"tie carries", 199.5, 0, false, "200"},
            {"half", 0.5, 0, false, "0"},
            {"negative tie", -2.5, 0, false, "-2"},
            {"negative to zero whole", -0.4, 0, false, "-0"},
            {"exact tie one decimal", 0.25, 1, false, "0.2"},
            {"just below tie", 0.35, 1, false, "0.3"},
            {"just above tie", 0.45, 1, false, "0.5"},
            {"negative to zero", -0.04, 1, false, "-0.0"},
            {"negative zero", -0.0, 1, false, "-0.0"},
            {"percent", 50.0, 1, false, "50.0"},
            {"big", 1e16, 1, false, "10000000000000000.0"},
            {"infinity", inf, 1, false, "inf"},
            {"nan", std::nan(""), 1, false, "nan"},
            {"signed zero", 0.0, 1, true, "+0.0"},
            {"signed negative zero", -0.0, 1, true, "-0.0"},
            {"signed rounds to zero", -0.04, 1, true, "-0.0"},
            {"signed tiny positive", 0.0005, 1, true, "+0.0"},
            {"signed positive", 10.0, 1, true, "+10.0"},
            {"signed negative", -10.0, 1, true, "-10.0"},
            {"signed rounding", 0.05, 1, true, "+0.1"},
            {"signed infinity", inf, 1, true, "+inf"},
            {"signed negative infinity", -inf, 1, true, "-inf"},
            {"signed nan", -std::nan(""), 1, true, "+nan"},
        };
        for (const auto &row : rows)
            QTest::newRow(row.name) << row.value << row.decimals << row.signedForm << QString::fromLatin1(row.text);
    }

    void fixedForms()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(bool, signedForm);
        QFETCH(QString, text);
        // One table serves both functions, and the signedForm column selects which is called.
        const std::string result = signedForm ? signed_fixed_text(value, decimals) : fixed_text(value, decimals);
        QCOMPARE(QString::fromStdString(result), text);
    }

    void integers_data()
    {
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<QString>("text");
        // The LL suffix matters: the streamed type has to match the qlonglong column.
        QTest::newRow("zero") << 0LL << QStringLiteral("0");
        QTest::newRow("seed") << 999999LL << QStringLiteral("999999");
        QTest::newRow("negative") << -180LL << QStringLiteral("-180");
        // The smallest value has no positive counterpart in 64 bits, so a formatter that simply
        // negated its input would overflow here.
        QTest::newRow("min") << std::numeric_limits<qlonglong>::min() << QStringLiteral("-9223372036854775808");
    }

    void integers()
    {
        QFETCH(qlonglong, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(integer_text(value)), text);
    }
    void groupedIntegers_data()
    {
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0LL << QStringLiteral("0");
        QTest::newRow("three digits") << 950LL << QStringLiteral("950");
        QTest::newRow("four digits") << 1000LL << QStringLiteral("1,000");
        QTest::newRow("five digits") << 12345LL << QStringLiteral("12,345");
        QTest::newRow("six digits") << 999999LL << QStringLiteral("999,999");
        QTest::newRow("seven digits") << 1234567LL << QStringLiteral("1,234,567");
        QTest::newRow("negative") << -1234LL << QStringLiteral("-1,234");
        // Guards the count of digits: if the minus sign were counted as one, a comma would land
        // right after it, as in "-,123".
        QTest::newRow("negative three digits") << -123LL << QStringLiteral("-123");
        QTest::newRow("min") << std::numeric_limits<qlonglong>::min() << QStringLiteral("-9,223,372,036,854,775,808");
    }

    void groupedIntegers()
    {
        QFETCH(qlonglong, value);
        QFETCH(QString, text);
        // A locale with its own grouping must not change the text.
        const QLocale previous;
        // German groups with dots, so text that followed the default locale would read 1.000
        // instead of 1,000.
        QLocale::setDefault(QLocale(QLocale::German));
        const QString result = QString::fromStdString(grouped_integer_text(value));
        // The default locale is shared by the whole process and is restored before the comparison,
        // because a failing QCOMPARE returns at once and would leave German set for later tests.
        QLocale::setDefault(previous);
        QCOMPARE(result, text);
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "test_number_text.moc"
