#include "core/uniquefile.h"

unique_FILE OpenFile(const char* path, const char* mode) noexcept
{
    return unique_FILE(std::fopen(path, mode));
}

bool CloseFile(unique_FILE& file) noexcept
{
    if (!file)
        return true;
    // The owner lets go first: a stream whose close failed is gone all the same.
    return std::fclose(file.release()) == 0;
}
