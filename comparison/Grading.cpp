#include "comparison/Grading.h"

#include "comparison/ResultsTable.h"

void ComputeDeformation(ResultsTable &, const QString &, const QString &, const QString &) {}
