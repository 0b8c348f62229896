/**
 * @file networklimits.h
 * @brief How long a network call may wait: the bounds every FTP, mail and storage client keeps.
 *
 * All network calls run on the window's thread, so a stopped or slow peer must end in a failure
 * result within a known time. The limits are settings (VARNHOLT_NET_CONNECT_SECONDS,
 * VARNHOLT_NET_STALL_SECONDS, VARNHOLT_NET_RESPONSE_SECONDS, VARNHOLT_NET_OPERATION_SECONDS),
 * read once at the edge of each subsystem and handed down in the clients' options.
 */
#pragma once

/// The time bounds of the network clients, in seconds.
struct CNetworkLimits
{
    /// TCP connect plus TLS handshake
    long ConnectSeconds = 10;
    /// a transfer that moves less than one byte a second for this long is abandoned
    long StallSeconds = 15;
    /// wait for one reply of an FTP or SMTP server
    long ResponseSeconds = 15;
    /// one user-visible operation (a send, an upload with its chained requests, a download) in total
    long OperationSeconds = 60;

    /**
     * @brief The limits from the settings; a setting that is not set, not a whole number or
     *        not positive keeps its default above.
     */
    static CNetworkLimits FromSettings();
};
