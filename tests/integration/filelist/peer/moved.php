<?php
// A moved list: the client follows the redirect.
header('Location: /list.php?getFileList=1', true, 302);
