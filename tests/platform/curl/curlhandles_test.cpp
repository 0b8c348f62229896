#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "curl/curlhandles.h"
#include "support/scratchdir.h"

using vh::curl::AppendToList;
using vh::curl::MakeEasyHandle;
using vh::curl::unique_CURL;
using vh::curl::unique_curl_slist;

namespace
{
std::vector<std::string> Items(const curl_slist* list)
{
    std::vector<std::string> items;
    // Walks the next pointers until the null that ends the list.
    for (; list; list = list->next)
        items.emplace_back(list->data);
    return items;
}

// A curl write callback: returning size * count reports every byte as taken, since any other count
// makes curl stop the transfer with an error.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}
} // namespace

TEST(CurlHandles, AListKeepsCopiesOfItsItemsInOrder)
{
    unique_curl_slist list;
    std::string text;
    for (const char* item : {"Expect:", "x-ms-date: Sun, 13 Dec 2026 14:05:09 GMT", "*DELE a.csv"})
    {
        text = item;
        AppendToList(list, text.c_str());
        // Overwriting the source after the append shows that the list kept its own copy.
        text.assign(text.size(), '#'); // the list holds its own copy
    }
    EXPECT_EQ(Items(list.get()),
              (std::vector<std::string>{"Expect:", "x-ms-date: Sun, 13 Dec 2026 14:05:09 GMT", "*DELE a.csv"}));
    // An empty item is accepted as well, making the list four long.
    EXPECT_TRUE(vh::curl::TryAppendToList(list, ""));
    EXPECT_EQ(Items(list.get()).size(), 4u);
}

// The first handles of the process may be made on several threads at once: the one set-up runs
// before any of them, and every handle transfers.
TEST(CurlHandles, HandlesMadeOnManyThreadsAtOnceEachTransfer)
{
    CScratchDir dir;
    WriteFileBytes(dir.File("in.txt"), "prices\n");
    const std::string url = "file://" + dir.File("in.txt");
    constexpr int kThreads = 8;
    std::vector<std::string> bodies(kThreads);
    // Starting from CURLE_FAILED_INIT means a thread that never reaches curl_easy_perform fails
    // the check.
    std::vector<CURLcode> results(kThreads, CURLE_FAILED_INIT);
    std::vector<CURL*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot of these vectors, so no lock is needed. The handles
    // outlive the threads, so their addresses stay distinct until the check.
    std::vector<unique_CURL> handles(kThreads);
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back([&, i] {
            handles[i] = MakeEasyHandle();
            CURL* curl = handles[i].get();
            seen[i] = curl;
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bodies[i]);
            results[i] = curl_easy_perform(curl);
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i)
    {
        EXPECT_EQ(results[i], CURLE_OK) << i;
        EXPECT_EQ(bodies[i], "prices\n") << i;
    }
    // Eight different addresses show that no handle was shared between threads.
    EXPECT_EQ(std::set<CURL*>(seen.begin(), seen.end()).size(), static_cast<std::size_t>(kThreads));
}
