#include "mainwindow/unshapedfont.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <QVector>

namespace {

// The glyphs of `text` on one line, and where each goes.
struct Glyphs
{
    QVector<quint32> indexes;
    QVector<QPointF> positions;
    QStringList fonts;
    bool operator==(const Glyphs &other) const
    {
        return indexes == other.indexes && positions == other.positions && fonts == other.fonts;
    }
};

Glyphs laidOut(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Glyphs glyphs;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        glyphs.indexes += run.glyphIndexes();
        glyphs.positions += run.positions();
        glyphs.fonts += run.rawFont().familyName();
    }
    return glyphs;
}

} // namespace

bool laysOutSameUnshaped(const QFont &font, const QString &text)
{
    QFont shaped = font;
    shaped.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() & ~QFont::PreferNoShaping));
    QFont unshaped = font;
    unshaped.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return laidOut(shaped, text) == laidOut(unshaped, text);
}

QString receivedHexSample()
{
    QString text = QCoreApplication::translate("ReceiveWindow", "接收←");
    for (int byte = 0; byte < 256; ++byte)
        text += QString::asprintf("%02x ", byte);
    return text;
}
