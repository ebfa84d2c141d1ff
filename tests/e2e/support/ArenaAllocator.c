/* An allocator preloaded in place of the C library's: it hands out blocks from one reserved
 * range, never gives memory back and frees nothing but its own blocks (it ignores the rest).
 * Memory of this allocator that reaches the C library's own free() makes that abort at once,
 * which shows a program that mixes the two. */
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

static char* arena;
static size_t used;
static int busy;
static const size_t reserved = (size_t)8 << 30;

static void* TakeLocked(size_t size, size_t align)
{
    if (arena == NULL)
    {
        void* range = mmap(NULL, reserved, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED)
            return NULL;
        arena = range;
    }
    if (align < 16)
        align = 16;
    /* Each block's size stands in the word before it, for realloc. */
    const size_t start = (used + sizeof(size_t) + align - 1) & ~(align - 1);
    if (start > reserved || size > reserved - start)
        return NULL;
    ((size_t*)(arena + start))[-1] = size;
    used = start + size;
    return arena + start;
}

static void* Take(size_t size, size_t align)
{
    while (__atomic_exchange_n(&busy, 1, __ATOMIC_ACQUIRE))
        ;
    void* block = TakeLocked(size, align);
    __atomic_store_n(&busy, 0, __ATOMIC_RELEASE);
    return block;
}

static int Ours(const void* block)
{
    return arena != NULL && (const char*)block >= arena && (const char*)block < arena + reserved;
}

void* malloc(size_t size)
{
    return Take(size, 16);
}

void free(void* block)
{
    (void)block;
}

void* calloc(size_t count, size_t size)
{
    if (size != 0 && count > (size_t)-1 / size)
        return NULL;
    /* Fresh pages of the range are zero, and no block is handed out twice. */
    return Take(count * size, 16);
}

void* realloc(void* block, size_t size)
{
    /* Every block came from here: the allocator stands in from the program's first call. */
    if (block != NULL && !Ours(block))
        abort();
    void* moved = Take(size, 16);
    if (block != NULL && moved != NULL)
    {
        const size_t old = ((size_t*)block)[-1];
        memcpy(moved, block, old < size ? old : size);
    }
    return moved;
}

void* memalign(size_t align, size_t size)
{
    return Take(size, align);
}

void* aligned_alloc(size_t align, size_t size)
{
    return Take(size, align);
}

int posix_memalign(void** block, size_t align, size_t size)
{
    *block = Take(size, align);
    return *block != NULL ? 0 : ENOMEM;
}

void* valloc(size_t size)
{
    return Take(size, 4096);
}

void* pvalloc(size_t size)
{
    return Take((size + 4095) & ~(size_t)4095, 4096);
}

size_t malloc_usable_size(void* block)
{
    return Ours(block) ? ((size_t*)block)[-1] : 0;
}
