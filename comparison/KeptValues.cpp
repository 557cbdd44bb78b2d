/*
 * Returns the run's single KeptValues, built on the first call and kept afterwards.
 */
#include "comparison/KeptValues.h"

KeptValues &kept()
{
    static KeptValues values;
    return values;
}
