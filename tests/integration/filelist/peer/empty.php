<?php
// A script that answers with an empty body.
