/**
 * @file filereplacement.h
 * @brief The one way a file is replaced: write a partial copy, flush it, rename it over the
 *        file, remove it on failure.
 *
 * The writer fills PartialPath() (through its own file handle, or a library that takes a path)
 * and closes it; Commit() makes the bytes durable and renames the partial copy over the target
 * in one step, so the target is always either wholly old or wholly new. A partial copy that is
 * not committed is removed by Discard() or the destructor.
 *
 * The partial copy is written beside the target, or in a staging folder (the run's private
 * folder, so that half a download never sits beside the target). When the staging folder is on
 * another file system, Commit copies the bytes beside the target first and renames that copy.
 *
 * The partial copy is named "." + the target's name + ".part-" + 16 random lower-case hex digits,
 * and the object holds an exclusive flock on it from its creation until it is renamed or removed.
 * A copy whose lock is free was left by a process that ended without cleaning up (a kill, a power
 * cut): SweepPartialCopies removes those, and only those. The lock rather than a process id in
 * the name: a lock dies with its process whatever pid comes next (a restarted container gives
 * the same numbers), and copies named by earlier builds are recognised as they are.
 *
 * Thread rule: one object per replacement, used on one thread.
 */
#pragma once

#include <string>

#include <sys/types.h>

/// One replacement of a file through a partial copy.
class CFileReplacement
{
public:
    /**
     * @param[in] target the file to replace (it need not exist)
     * @param[in] stagingFolder where the partial copy is written; empty: the target's folder
     * @param[in] mode the new file's mode (the process's umask applies), e.g. 0600 for secrets;
     *            Commit narrows the partial copy to it, whoever wrote it last
     */
    explicit CFileReplacement(std::string target, std::string stagingFolder = std::string(), mode_t mode = 0666);
    /// Removes a partial copy that was not committed.
    ~CFileReplacement();
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;

    /**
     * @brief Creates the empty partial copy under a name of its own.
     * @return false, with nothing created, when the target is a folder, exists without write
     *         permission, or the partial copy cannot be created
     */
    bool Create();

    /// @return the partial copy that the writer fills (valid after a successful Create)
    const std::string& PartialPath() const { return m_partial; }
    /// @return the file to replace
    const std::string& Target() const { return m_target; }

    /**
     * @brief Flushes the partial copy to disk and renames it over the target.
     * @return true when the target now holds the partial copy's bytes; false leaves the target
     *         as it was and removes the partial copy
     */
    bool Commit();

    /**
     * @brief As Commit, but the partial copy takes the target's name only when no file has it.
     *        The staging folder must be the target's.
     * @return true when the target is the new file; false (EEXIST when the name was taken)
     *         removes the partial copy and leaves any file of that name as it was
     */
    bool CommitAsNew();

    /// @brief Removes the partial copy; the target stays as it was.
    void Discard();

    /// @return why the last Create or Commit failed (empty after success)
    const std::string& Error() const { return m_error; }

    /// @return the system's error number of the last failure (e.g. ENOSPC), 0 when none told it
    int ErrorNumber() const { return m_errorNumber; }

private:
    /// Flushes the partial copy; on failure removes it and tells why.
    bool Flush();
    /// Closes the locked descriptor of the partial copy.
    void ReleaseLock();

    std::string m_target;
    std::string m_stagingFolder;
    mode_t m_mode;
    std::string m_partial;
    /// descriptor of the partial copy holding its flock, -1 when none
    int m_lock = -1;
    std::string m_error;
    int m_errorNumber = 0;
};

/**
 * @brief Replaces @p target with a copy of @p source through a partial copy beside it.
 * @return true when the target now holds the source's bytes; false leaves the target as it was
 */
bool ReplaceFileWithCopyOf(const std::string& source, const std::string& target);

/**
 * @brief Copies @p source to @p target, a name that no file may have yet, through a partial copy
 *        beside it that takes the name only when whole.
 * @param[out] errorNumber why it failed (EEXIST when @p target exists), 0 after success
 * @param[in] mode the copy's mode (at most; the source's own mode may narrow it further)
 * @return true when @p target holds the source's bytes; false leaves no file of the copy behind
 */
bool CopyFileAsNew(const std::string& source, const std::string& target, int& errorNumber, mode_t mode = 0666);

/**
 * @brief Tells whether a file name is that of a partial copy: "." + a name + ".part-" + 16
 *        lower-case hex digits, nothing before or after.
 */
bool IsPartialCopyName(const std::string& name);

/**
 * @brief Removes the partial copies that no process is writing from one folder (not below it):
 *        regular files of this user whose name is a partial copy's and whose lock is free.
 * @param[in] folder the folder; one that cannot be read is passed over
 * @return how many were removed
 */
int SweepPartialCopies(const std::string& folder);
