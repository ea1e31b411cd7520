#include "ThreadName.h"

#include <pthread.h>

namespace quillon {

void nameThisThread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}

}  // namespace quillon
