namespace console_anchor {}
