#include "ThreadName.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace quillon {

void nameThisThread(const char* name) {
    // pthread_setname_np refuses a name longer than 15 characters outright.
    const std::string shortened(name, std::min<std::size_t>(std::strlen(name), 15));
    pthread_setname_np(pthread_self(), shortened.c_str());
}

}  // namespace quillon
