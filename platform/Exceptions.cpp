#include "Exceptions.h"

#include <QLocale>

void RaiseInvalidOp()
{
    throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
}

void RaiseDrawOutOfRange(double draw)
{
    // The shortest text that reads back as the same double: "1.5", "-0.25", "1e+300", "inf", "nan".
    throw EDrawOutOfRange(QStringLiteral("The random source gave %1, a draw outside [0, 1)")
                              .arg(QString::number(draw, 'g', QLocale::FloatingPointShortest)));
}
