/**
 * @file ftpsession.h
 * @brief An FTP client session over one control connection (libcurl).
 *
 * The master cost files are fetched through it. A session logs on once, keeps its control
 * connection for every following operation (change of remote folder, listing, download, upload,
 * delete) and logs off with QUIT. Each operation sends a fixed sequence of commands, so a
 * test can compare what the server received.
 *
 * Results: 0 on success. A failure answers the server's FTP reply code when the server refused
 * (400 to 599, e.g. 530 for a refused logon, 550 for a missing file or folder), otherwise
 * libcurl's error code (below 100, e.g. 7 when the server cannot be reached), or one of the
 * codes of this class (1000 and up). The code 102 is never produced.
 *
 * Texts: host, user, password, folders and file names have a form that takes wxString (sent as
 * UTF-8) and a form that takes the bytes to send (names read from a settings file or a listing
 * go back to the server as they came, whatever their code page).
 *
 * Events: the session reports through virtual methods that a subclass overrides; they run on the
 * calling thread while the operation runs.
 *
 * Bounds: every operation keeps the limits set with SetLimits: the connect, each reply of the
 * server, a stalled transfer and the whole operation, which the calling thread's operation
 * deadline (COperationDeadline) may shorten. An operation that runs out of time fails with
 * kTimedOut; the connection is then dropped without waiting for a QUIT reply.
 *
 * Thread rule: one thread at a time; the object cannot be copied.
 */
#pragma once

#include <memory>
#include <string>

#include <wx/string.h>

#include "core/networklimits.h"
#include "net/ftpdirentry.h"

/// How a file travels; the values are those the callers pass.
enum class FtpTransferMode : int
{
    Default = 0, ///< binary
    Ascii = 1,   ///< TYPE A: the server converts line ends
    Binary = 2,  ///< TYPE I: byte for byte
};

/// Who wrote a line of the protocol trail.
enum class FtpTrailDirection : int
{
    Client = 0, ///< a command the client sent
    Server = 1, ///< a reply line of the server
};

/// One FTP session; see the file comment for results and events.
class CFtpSession
{
public:
    /// An operation that needs a session ran before a successful Logon.
    static constexpr int kNotLoggedOn = 1001;
    /// A host, folder or file name that cannot be sent (empty host, control characters).
    static constexpr int kInvalidArgument = 1002;
    /// The local file of a transfer could not be opened, written or renamed into place.
    static constexpr int kLocalFileError = 1003;
    /// A download could not be written because the disk of the local folder is full.
    static constexpr int kLocalDiskFull = 1004;

    /// The server's host name is not known (libcurl's "couldn't resolve host").
    static constexpr int kHostNotFound = 6;
    /// No connection to the server: nothing listens on its port, or its host cannot be reached
    /// (libcurl's "couldn't connect").
    static constexpr int kCannotConnect = 7;

    /// The result of an operation whose time ran out (libcurl's "operation timed out").
    static constexpr int kTimedOut = 28;

    CFtpSession();
    virtual ~CFtpSession();
    CFtpSession(const CFtpSession&) = delete;
    CFtpSession& operator=(const CFtpSession&) = delete;

    /// @brief The time bounds of the following operations (the defaults of CNetworkLimits until set).
    void SetLimits(const CNetworkLimits& limits);

    /**
     * @brief Connects and logs on; an open session is logged off first.
     * @param[in] host the server as "host" or "host:port" (port 21 when none is given)
     * @param[in] user the user name
     * @param[in] password the password; it never appears in the protocol trail
     * @return 0 when logged on, otherwise the failure's code
     */
    int Logon(const wxString& host, const wxString& user, const wxString& password);

    /**
     * @brief Logon as above with texts given as the bytes that go to the server, unconverted
     *        (a settings file's own bytes, whatever its code page).
     */
    int LogonBytes(const std::string& host, const std::string& user, const std::string& password);

    /**
     * @brief Changes into a remote folder that later listings and relative names refer to.
     * @param[in] path an absolute ("/in") or a logon-relative ("in") folder; empty for the
     *                 logon folder
     * @return 0 when the server entered the folder (the folder is kept), otherwise the code
     */
    int SetRemotePath(const wxString& path);

    /**
     * @brief SetRemotePath with the folder given as the bytes that go to the server, unconverted;
     *        later relative names are sent after these bytes.
     */
    int SetRemotePathBytes(const std::string& path);

    /// @return the folder set by the last successful SetRemotePath
    const wxString& GetRemotePath() const;

    /**
     * @brief Lists the remote folder; FireDirList runs once per entry before this returns.
     *
     * Uses MLSD and falls back to LIST for the rest of the session when the server does not
     * know MLSD.
     * @return 0 or the failure's code
     */
    int ListDirectory();

    /**
     * @brief Downloads a remote file into a local file, replacing it only when complete.
     *
     * The data is staged in the run's private folder and replaces the local file in one step.
     * A missing local folder is created.
     * @param[in] remoteFile a name relative to the remote folder, or an absolute path
     * @param[in] localFile the local path
     * @param[in] mode the transfer mode
     * @return 0 when downloaded, otherwise the failure's code (the local file is then untouched)
     */
    int Download(const wxString& remoteFile, const wxString& localFile, FtpTransferMode mode);

    /// @brief Download with the remote file given as the bytes that go to the server, unconverted.
    int DownloadBytes(const std::string& remoteFile, const wxString& localFile, FtpTransferMode mode);

    /**
     * @brief Uploads a local file to a remote file, replacing it.
     * @param[in] localFile the local path
     * @param[in] remoteFile a name relative to the remote folder, or an absolute path
     * @param[in] mode the transfer mode
     * @return 0 when uploaded, otherwise the failure's code
     */
    int Upload(const wxString& localFile, const wxString& remoteFile, FtpTransferMode mode);

    /// @brief Upload with the remote file given as the bytes that go to the server, unconverted.
    int UploadBytes(const wxString& localFile, const std::string& remoteFile, FtpTransferMode mode);

    /**
     * @brief Deletes a remote file.
     * @param[in] remoteFile a name relative to the remote folder, or an absolute path
     * @return 0 when deleted, otherwise the failure's code
     */
    int DeleteFile(const wxString& remoteFile);

    /// @brief DeleteFile with the remote file given as the bytes that go to the server, unconverted.
    int DeleteFileBytes(const std::string& remoteFile);

    /**
     * @brief Tells a lost connection from a refusal.
     * @param[in] code a result of this class
     * @return true when the server could not be reached, stopped answering or dropped the
     *         connection (the following operations are then likely to fail the same way); false
     *         for success, a refusal of one command by a server that answers, or a local file error
     */
    static bool IsConnectionFailure(int code);

    /**
     * @brief Logs off (QUIT) and closes the connection; does nothing without a session.
     * @return 0
     */
    int Logoff();

    /// @return true between a successful Logon and Logoff
    bool IsLoggedOn() const;

protected:
    /// @brief One entry of a listing; the default ignores it. @return 0
    virtual int FireDirList(const CFtpDirEntry& entry);
    /// @brief A failed operation's code and description; the default ignores it. @return 0
    virtual int FireError(int code, const wxString& description);
    /// @brief One line of the protocol trail, the password masked; the default ignores it. @return 0
    virtual int FirePITrail(FtpTrailDirection direction, const wxString& line);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
