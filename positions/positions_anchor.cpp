namespace positions_anchor {}
