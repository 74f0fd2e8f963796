// The embedded resource tree: every picture the program looks up is there, uncompressed,
// decodes in its format at its size, and nothing else hides in the tree.

#include "resources_init.h"

#include <QtCore/QDirIterator>
#include <QtCore/QResource>
#include <QtCore/QSet>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <QtTest/QtTest>

namespace {

// The path and format point at string literals, which live as long as the program, so the table
// needs no ownership.
struct Picture
{
    const char *path;
    const char *format;
    QSize size;  // the declared size of an SVG (its view box where none is declared)
};

// Serves two tests: pictureLoads takes a row from each entry, and treeHoldsNothingElse accepts a
// non-emoji file only if it is listed here or among the editor pictures. A picture added to the
// tree needs an entry.
const Picture kPictures[] = {
    {":/resources/icons/QAV_LOGO.ico", "ico", QSize(256, 256)},
    {":/resources/design_materials/qav-transparent-logo.png", "png", QSize(317, 243)},
    {":/resources/design_materials/cil-check-alt.png", "png", QSize(16, 16)},
    {":/resources/svg_icons/minimize-window.svg", "svg", QSize(800, 800)},
    {":/resources/svg_icons/maximize.svg", "svg", QSize(800, 800)},
    {":/resources/svg_icons/minimize-size.svg", "svg", QSize(800, 800)},
    {":/resources/svg_icons/cross.svg", "svg", QSize(800, 800)},
    {":/resources/svg_icons/down-arrow.svg", "svg", QSize(330, 330)},
    {":/resources/svg_icons/up-arrow.svg", "svg", QSize(800, 800)},
    {":/resources/svg_icons/finish-line-103.svg", "svg", QSize(800, 800)},
    {":/resources/svg_icons/plus-circle.svg", "svg", QSize(800, 800)},
    {":/resources/svg_icons/info.svg", "svg", QSize(800, 800)},
    {":/resources/svg_icons/image-circle.svg", "svg", QSize(800, 800)},
    {":/resources/svg_icons/folder-search.svg", "svg", QSize(800, 800)},
    {":/resources/svg_icons/perspective-dice-six-faces-random.svg", "svg", QSize(800, 800)},
    {":/resources/svg_icons/close-circle.svg", "svg", QSize(800, 800)},
    {":/resources/svg_icons/arrow-left.svg", "svg", QSize(800, 800)},
    {":/resources/svg_icons/arrow-right.svg", "svg", QSize(800, 800)},
    {":/resources/svg_icons/10_sec_back.svg", "svg", QSize(24, 24)},
    {":/resources/svg_icons/10_sec_forward.svg", "svg", QSize(24, 24)},
    {":/resources/svg_icons/pause.svg", "svg", QSize(800, 800)},
    {":/resources/svg_icons/play_button.svg", "svg", QSize(48, 48)},
    {":/resources/svg_icons/sound.svg", "svg", QSize(8, 8)},
};

// Drawn for the watermark editor and listed in the tree by its own change.
const QSet<QString> kEditorPictures{
    QStringLiteral(":/resources/svg_icons/mouse-left-button.svg"),
    QStringLiteral(":/resources/svg_icons/right-click-of-the-mouse.svg"),
    QStringLiteral(":/resources/svg_icons/circle.svg"),
};

// Goes with the emoji folder: adding or removing a picture there means changing this number.
constexpr int kEmojiCount = 14;

// Walks subfolders too and sorts the paths, so failures come in a stable order. A folder that does
// not exist gives an empty list.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// A failed check returns from this helper alone; the test counts as failed while its caller
// carries on with the next step.
void expectUncompressed(const QString &path)
{
    const QResource resource(path);
    QVERIFY2(resource.isValid(), qPrintable(path));
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
}

} // namespace

class ResourcesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QtTest runs initTestCase before the other slots, so the tree is registered by the time
        // they look up a path.
        glimmerane_init_resources();
        glimmerane_init_resources();  // a second registration changes nothing
    }

    void imagePluginsArePresent()
    {
        // Qt finds image formats through plugins at run time. A missing plugin shows up here by
        // name before the picture tests run into it.
        const QList<QByteArray> formats = QImageReader::supportedImageFormats();
        QVERIFY(formats.contains("svg"));
        QVERIFY(formats.contains("ico"));
        QVERIFY(formats.contains("png"));
    }

    void pictureLoads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        for (const Picture &picture : kPictures)
            QTest::newRow(picture.path) << QString::fromLatin1(picture.path) << QByteArray(picture.format)
                                        << picture.size;
    }

    void pictureLoads()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);

        expectUncompressed(path);
        // No format is passed in, so the reader has to work it out itself and a file of another
        // kind under this name is noticed.
        QImageReader reader(path);
        QCOMPARE(reader.format(), format);
        if (format == "svg") {
            QSvgRenderer renderer(path);
            QVERIFY(renderer.isValid());
            QCOMPARE(renderer.defaultSize(), size);
            // Scaled into an info label's 15 x 15 it still draws something.
            QImage small(15, 15, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels. Without this fill, the comparison with a blank
            // image would prove nothing.
            small.fill(Qt::transparent);
            QPainter painter(&small);
            renderer.render(&painter);
            painter.end();
            QVERIFY(small != [] {
                // Builds a blank image of the same size and format; one differing pixel is enough
                // to show that the SVG drew something.
                QImage empty(15, 15, QImage::Format_ARGB32_Premultiplied);
                empty.fill(Qt::transparent);
                return empty;
            }());
        } else if (format == "png") {
            const QImage image(path);
            QCOMPARE(image.size(), size);
            QVERIFY(image.hasAlphaChannel());
            // Samples the top left corner alone, to tell a transparent ground from an alpha
            // channel that is present but opaque.
            QCOMPARE(image.pixelColor(0, 0).alpha(), 0);  // a transparent ground
        }
    }

    void windowIconHoldsTenSizes()
    {
        const QString path = QStringLiteral(":/resources/icons/QAV_LOGO.ico");
        QImageReader reader(path);
        QCOMPARE(reader.imageCount(), 10);
        QList<int> sides;
        for (int i = 0; i < reader.imageCount(); ++i) {
            // Selects the frame before reading it; read() then decodes that one.
            QVERIFY(reader.jumpToImage(i));
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(image.width(), image.height());
            QVERIFY(image.hasAlphaChannel());
            sides << image.width();
        }
        // Compared in the order the frames are stored, from 16 up to 256, so a reordered icon
        // fails as well as one lacking a size.
        QCOMPARE(sides, (QList<int>{16, 24, 32, 48, 64, 72, 80, 96, 128, 256}));
        QCOMPARE(QIcon(path).availableSizes().size(), 10);
    }

    void checkMarkStaysInsideTheIndicator()
    {
        const QImage mark(QStringLiteral(":/resources/design_materials/cil-check-alt.png"));
        // Keeps the test from passing on an empty picture or one that failed to load, where the
        // loop would meet no visible pixel.
        bool drawn = false;
        for (int y = 0; y < mark.height(); ++y)
            for (int x = 0; x < mark.width(); ++x) {
                if (mark.pixelColor(x, y).alpha() == 0)
                    continue;
                drawn = true;
                // The picture is 16 x 16, but visible pixels may lie at 0 to 13 only. The last two
                // columns and rows must stay fully transparent.
                QVERIFY2(x < 14 && y < 14, qPrintable(QStringLiteral("pixel at %1, %2").arg(x).arg(y)));
            }
        QVERIFY(drawn);
    }

    void emojiPicturesAreNamedByCodePoint()
    {
        const QStringList emojis = filesBelow(QStringLiteral(":/resources/emojies"));
        QCOMPARE(emojis.size(), kEmojiCount);
        // Lower case letters or hyphens, an underscore, then four or five lower case hex digits:
        // face_1f600.png matches, face_1F600.png does not.
        const QRegularExpression name(QStringLiteral("^[a-z-]+_[0-9a-f]{4,5}\\.png$"));
        for (const QString &path : emojis) {
            QVERIFY2(name.match(QFileInfo(path).fileName()).hasMatch(), qPrintable(path));
            expectUncompressed(path);
            const QImage image(path);
            QCOMPARE(image.size(), QSize(20, 20));
            QVERIFY(image.hasAlphaChannel());
        }
    }

    void treeHoldsNothingElse()
    {
        QSet<QString> known = kEditorPictures;
        for (const Picture &picture : kPictures)
            known.insert(QString::fromLatin1(picture.path));
        // The last part excludes a slash, so files must sit directly in one of the four folders,
        // neither in the root nor in a deeper folder.
        const QRegularExpression placed(
            QStringLiteral("^:/resources/(icons|design_materials|emojies|svg_icons)/[^/]+$"));
        // Emoji pictures skip the list of known paths, since emojiPicturesAreNamedByCodePoint
        // holds them to a count and a name pattern instead.
        for (const QString &path : filesBelow(QStringLiteral(":/resources"))) {
            QVERIFY2(placed.match(path).hasMatch(), qPrintable(path));
            if (!path.startsWith(QLatin1String(":/resources/emojies/")))
                QVERIFY2(known.contains(path), qPrintable(path));
        }
    }
};

QTEST_MAIN(ResourcesTest)
#include "test_resources_rc.moc"
