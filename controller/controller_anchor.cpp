namespace controller_anchor {}
