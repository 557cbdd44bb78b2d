#include "platform/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void FreedMemory::giveBack()
{
#if defined(__GLIBC__)
    // glibc keeps freed small blocks in its arenas, the threads' arenas too;
    // trimming returns every whole free page of all of them.
    malloc_trim(0);
#endif
}
