#include <cstdio>

int main()
{
    std::puts("trampoline-park");
    return 0;
}
