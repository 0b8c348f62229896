/**
 * @file onlinecheck.h
 * @brief Whether the machine has a network at all, before any storage request is sent.
 *
 * The storage start-up asks this before its first request, so that an offline machine sends
 * nothing. Together with "the storage endpoint is on loopback" it makes the online test.
 */
#pragma once

/**
 * @brief Tells whether a network interface other than loopback is up and running with an
 *        IPv4 or IPv6 address. Nothing is resolved and nothing is sent.
 * @return true when such an interface exists
 */
bool IsNetworkInterfaceUp();
