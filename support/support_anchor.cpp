namespace support_anchor {}
