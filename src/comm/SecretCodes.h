#pragma once
// Message codes whose data carries logins, passwords or SNMP communities.
// Nothing that records or shows traffic (the message sniffer, logs) may keep
// their data bytes.

inline bool IsSecretMessageCode(int code)
{
    switch (code) {
    case 207: // keypanel menu passwords, read
    case 208: // and written
    case 255: // system password, read
    case 256: // and written
    case 257: // login: user name and password
    case 258: // authentication table, read
    case 259: // and written
    case 260: // user name and password
    case 262: // SNMP settings (communities), read
    case 263: // and written
        return true;
    default:
        return false;
    }
}
