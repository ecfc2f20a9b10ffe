#include "Exceptions.h"

void RaiseInvalidOp()
{
    throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
}
